// The game as a desktop program, through the real binary headless: its keys, the window it keeps
// between runs, and a window wider than the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/Files.h"
#include "helpers/GameBinary.h"
#include "helpers/TempDir.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/Window.h"

namespace {

// Runs the game headless on `data` with these script lines and any further flags.
GameRun Play(const TempDir& dir, const std::vector<std::string>& lines, std::vector<std::string> flags = {}) {
  {
    std::ofstream out(dir / "script.txt");
    for (const std::string& l : lines) out << l << "\n";
  }
  std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--input",
                                   (dir / "script.txt").string()};
  args.insert(args.end(), flags.begin(), flags.end());
  return RunGame(args);
}

// The "keys: BUTTON" lines of the log: what the keys pressed, in order.
std::vector<std::string> KeyPresses(const TempDir& dir) {
  std::vector<std::string> pressed;
  for (const std::string& line : FileLines(dir / "data" / "corvale.log"))
    if (size_t at = line.find("keys: "); at != std::string::npos) pressed.push_back(line.substr(at + 6));
  return pressed;
}

std::vector<std::string> Solution(int level) {
  std::vector<std::string> cells;
  for (auto [x, y] : ShippedSolution(level)) cells.push_back("cell " + std::to_string(x) + " " + std::to_string(y));
  return cells;
}

TEST(DesktopKeys, EachKeyPressesWhatAFingerWould) {
  TempDir dir;
  std::vector<std::string> script = {
      "wait 3", "expect-scene StartScene",
      // Escape: the home screen goes to its home page; a list goes back home; a dialog closes.
      "key Escape", "wait 0.5", "expect-scene StartScene", "click LevelClicked", "wait 0.5", "key Escape", "wait 0.5",
      "expect-scene StartScene", "click SettingClicked", "wait 0.5", "key Escape", "wait 0.5", "buttons",
      // In the game: Ctrl+Z takes the stake back (Z alone does nothing), Space runs.
      "click PlayClicked", "wait 1", "expect-scene GameScene", "cell 9 11", "key z", "buttons", "key ctrl+Z",
      "buttons"};
  for (const std::string& cell : Solution(1)) script.push_back(cell);
  for (const char* line :
       {"key space", "wait 15", "buttons",
        // Under the success dialog Enter reaches no Run button; Escape closes it.
        "key Return", "key Escape", "wait 0.5", "buttons",
        // The phone's back key goes home from the game.
        "key AC Back", "wait 0.5", "expect-scene StartScene", "key F11", "window", "key F11", "window", "quit"})
    script.push_back(line);
  GameRun run = Play(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<std::string> lists;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("buttons:", 0) == 0 || line.rfind("window:", 0) == 0) lists.push_back(line);
  ASSERT_EQ(lists.size(), 7u) << run.out;
  EXPECT_EQ(lists[0].find("OnCloseClicked"), std::string::npos) << "settings still open: " << lists[0];
  EXPECT_NE(lists[1].find("btnUndo"), std::string::npos) << "Z alone undid: " << lists[1];
  EXPECT_EQ(lists[2].find("btnUndo"), std::string::npos) << "Ctrl+Z did not undo: " << lists[2];
  EXPECT_NE(lists[3].find("OnNextClicked"), std::string::npos) << "no win after Space: " << lists[3];
  EXPECT_EQ(lists[4].find("OnNextClicked"), std::string::npos) << "the success dialog stayed: " << lists[4];
  EXPECT_EQ(lists[5], "window: 720x1280 full screen; screen 608x1080 at 656,0");
  EXPECT_EQ(lists[6], "window: 720x1280 windowed; screen 720x1280 at 0,0");
  EXPECT_EQ(KeyPresses(dir), (std::vector<std::string>{"HomeTab", "OnBackClicked", "OnCloseClicked", "btnUndo",
                                                       "btnRun", "OnCloseClicked", "OnHomeClicked"}));
  EXPECT_TRUE(AnyLineHas(dir / "data" / "corvale.log", "WormGameScene: level 1 won"));
}

}  // namespace

namespace {

// The stored placement as the window keys hold it, "" for a key that is not there.
std::string StoredWindow(const TempDir& dir) {
  std::string text;
  EXPECT_TRUE(rt::Storage::Open(dir / "data" / "prefs.sqlite"));
  for (const char* key : {rt::WindowMemory::kWidth, rt::WindowMemory::kHeight, rt::WindowMemory::kX,
                          rt::WindowMemory::kY, rt::WindowMemory::kFullscreen}) {
    std::string type = rt::Storage::TypeOf(key);
    text += (text.empty() ? "" : " ") + (type == "integer" ? std::to_string(rt::Storage::GetInt(key))
                                         : type.empty()    ? "-"
                                                           : type);
  }
  rt::Storage::Close();
  return text;
}

std::string WindowLine(const GameRun& run) {
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("window:", 0) == 0) return line;
  return "no window line in: " + run.out + run.err;
}

TEST(DesktopWindow, TheWindowComesBackAsThePlayerLeftIt) {
  TempDir dir;
  struct Step {
    std::vector<std::string> script;
    std::vector<std::string> flags;
    std::string window;  // what `window` printed, when the script asks
    std::string stored;  // width height x y full-screen afterwards
  };
  const std::vector<Step> steps = {
      // A run that changes nothing stores nothing.
      {{"window"}, {}, "window: 720x1280 windowed; screen 720x1280 at 0,0", "- - - - -"},
      {{"resize 900 600", "move 40 60", "quit"}, {}, "", "900 600 40 60 0"},
      {{"window"}, {}, "window: 900x600+40+60 windowed; screen 338x600 at 281,0", "900 600 40 60 0"},
      {{"key F11", "quit"}, {}, "", "900 600 40 60 1"},
      {{"window"}, {}, "window: 900x600+40+60 full screen; screen 608x1080 at 656,0", "900 600 40 60 1"},
      // The size asked for wins for that run and leaves the memory alone.
      {{"window"}, {"--size", "500x800"}, "window: 500x800 windowed; screen 450x800 at 25,0", "900 600 40 60 1"},
      // Out of full screen by the key, then resized: the new size is kept, not the display's.
      {{"key F11", "resize 1000 700", "quit"}, {}, "", "1000 700 40 60 0"},
      {{"window"}, {}, "window: 1000x700+40+60 windowed; screen 394x700 at 303,0", "1000 700 40 60 0"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    GameRun run = Play(dir, steps[i].script, steps[i].flags);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (!steps[i].window.empty()) {
      EXPECT_EQ(WindowLine(run), steps[i].window);
    }
    EXPECT_EQ(StoredWindow(dir), steps[i].stored);
  }
}

TEST(DesktopWindow, AStoredPlacementThatMakesNoSenseIsLeftAside) {
  struct Case {
    const char* name;
    std::function<void()> store;
    std::string window;
  };
  const Case cases[] = {
      {"a size of the wrong type",
       [] {
         rt::Storage::SetString(rt::WindowMemory::kWidth, "900");
         rt::Storage::SetInt(rt::WindowMemory::kHeight, 600);
       },
       "window: 720x1280 windowed; screen 720x1280 at 0,0"},
      {"a size past the limits",
       [] {
         rt::Storage::SetInt(rt::WindowMemory::kWidth, 1);
         rt::Storage::SetInt(rt::WindowMemory::kHeight, 1 << 30);
       },
       "window: 64x8192 windowed; screen 64x8192 at 0,0"},
      {"a place far off any desktop",
       [] {
         rt::Storage::SetInt(rt::WindowMemory::kWidth, 400);
         rt::Storage::SetInt(rt::WindowMemory::kHeight, 700);
         rt::Storage::SetInt(rt::WindowMemory::kX, int64_t{1} << 40);
         rt::Storage::SetInt(rt::WindowMemory::kY, 5);
       },
       "window: 400x700 windowed; screen 394x700 at 3,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    rt::Paths::CreatePrivateDirs(dir / "data");
    ASSERT_TRUE(rt::Storage::Open(dir / "data" / "prefs.sqlite"));
    c.store();
    rt::Storage::Close();
    GameRun run = Play(dir, {"window"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WindowLine(run), c.window);
  }
}

// A landscape window: the game keeps its portrait shape in the middle with the meadow beside it,
// and after a resize mid-level a touch still lands on the cell under it.
TEST(DesktopWindow, AWideWindowShowsTheWholeGameAndTouchesFollowAResize) {
  EXPECT_EQ(rt::ViewRect(1280, 720, 0.5625f), (rt::PixelRect{437, 0, 405, 720}));
  EXPECT_EQ(rt::ViewRect(720, 1280, 0.5625f), (rt::PixelRect{0, 0, 720, 1280}));
  EXPECT_EQ(rt::ViewRect(600, 1400, 0.5625f), (rt::PixelRect{0, 0, 600, 1400}));
  EXPECT_EQ(rt::ViewRect(1280, 720, 0), (rt::PixelRect{0, 0, 1280, 720}));

  TempDir dir;
  std::vector<std::string> script = {"wait 0.5", "resize 1280 720", "wait 0.2"};
  for (const std::string& cell : Solution(2)) script.push_back(cell);
  script.push_back("shot " + (dir / "wide.png").string());
  script.push_back("key Return");
  script.push_back("wait 15");
  GameRun run = Play(dir, script, {"--scene", "GameScene", "--level", "2", "--size", "720x1280"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(AnyLineHas(dir / "data" / "corvale.log", "WormGameScene: level 2 won"));

  SDL_Surface* shot = IMG_Load((dir / "wide.png").c_str());
  ASSERT_NE(shot, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(shot);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 1280);
  EXPECT_EQ(rgba->h, 720);
  // Down a column, the colour on average: the meadow's beside the game.
  auto mean = [&](int x) {
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < rgba->h; ++y)
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + c];
    return std::array<double, 3>{sum[0] / rgba->h, sum[1] / rgba->h, sum[2] / rgba->h};
  };
  const std::array<double, 3> meadow{95, 156, 74};
  for (int x : {40, 300, 980, 1240})
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean(x)[c], meadow[c], 20) << "column " << x;
  SDL_FreeSurface(rgba);
}

}  // namespace

namespace {

// A window placed again on the displays there are now (SDL's stand-in display: 1024 x 768).
TEST(DesktopWindow, APlacementIsFittedToTheDisplaysThereAreNow) {
  ASSERT_EQ(SDL_setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Rect area;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
  ASSERT_EQ(area.w, 1024);
  ASSERT_EQ(area.h, 768);
  constexpr int kSystem = rt::WindowPlacement::kSystemPlaced;
  struct Case {
    const char* what;
    rt::WindowPlacement asked, fitted;
  };
  const Case cases[] = {
      {"the default size keeps its shape and leaves room",
       {kSystem, kSystem, 0, 0, false},
       {kSystem, kSystem, 388, 691, false}},
      {"a placement that fits stays", {40, 60, 900, 600, false}, {40, 60, 900, 600, false}},
      {"larger than the display: as large as it", {10, 10, 3000, 2000, true}, {0, 0, 1024, 768, true}},
      {"hanging over the edge: pulled back in", {700, 500, 400, 300, false}, {624, 468, 400, 300, false}},
      {"off every display: centred", {5000, -4000, 400, 300, false}, {kSystem, kSystem, 400, 300, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const rt::WindowPlacement got = rt::FitToDisplays(c.asked, 450, 800);
    EXPECT_EQ(got.x, c.fitted.x);
    EXPECT_EQ(got.y, c.fitted.y);
    EXPECT_EQ(got.width, c.fitted.width);
    EXPECT_EQ(got.height, c.fitted.height);
    EXPECT_EQ(got.fullscreen, c.fitted.fullscreen);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

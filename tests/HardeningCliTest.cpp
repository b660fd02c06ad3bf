// The game binary and its input scripts on bad input: one clear line, the exit code that says
// what went wrong, no crash at exit, nothing left behind. Also the engine's teardown and the
// analytics file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BoardTestKit.h"
#include "helpers/FreshWorld.h"
#include "helpers/GameBinary.h"
#include "helpers/TempDir.h"
#include "platform/AnalyticsLog.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Paths.h"

using namespace boardkit;

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name) << text;
  return (dir / name).string();
}

// A sheep in the corner and a wolf in the open; two stakes shut the corner.
const std::string kSheepAndWolf =
    R"("width": 8, "height": 8, "bricks": [{"x": 0, "y": 0, "id": 1}, {"x": 5, "y": 5, "id": 2}])";

TEST(HardeningCli, EachBadInputIsOneClearLineAndItsExitCode) {
  TempDir dir;
  const std::string data = (dir / "data").string();
  std::filesystem::create_directories(dir / "tmp");
  std::filesystem::create_directories(dir / "folder");
  const std::string folder = (dir / "folder").string();
  const std::string loses =
      Write(dir, "loses.json", R"([{"id": 3, "woodCount": 1, "points": [{"x": 1, "y": 0}], )" + kSheepAndWolf + "}]");
  const std::string noPoints = Write(dir, "nopoints.json", R"([{"id": 1, "woodCount": 2, )" + kSheepAndWolf + "}]");
  const std::string noFields = Write(dir, "nofields.json", R"([{"id": 4}])");
  const std::string huge = Write(dir, "huge.json", R"([{"id": 1, "width": 1e999}])");
  const std::string text = Write(dir, "text.json", R"([{"id": 1, "width": "24"}])");
  const std::string script = Write(dir, "script.txt", "wait 0.5\n");
  const std::vector<std::string> checker = {"--data-dir", data, "--levels", "check"};
  const std::vector<std::string> level = {"--headless", "--data-dir", data, "--scene", "GameScene", "--level"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::string line;  // printed once
  };
  const Case cases[] = {
      // The engine is shut down before main returns: exactly 1, not a crash at exit.
      {"a level that fails", with(checker, {loses}), {}, 1, "level 3 FAILED: loses with its solution"},
      {"a folder to check", with(checker, {folder}), {}, 1, folder + " FAILED: is a folder, not a level file"},
      {"a level without points", with(checker, {noPoints}), {}, 1, "level 1 FAILED: missing points"},
      {"a level without fields",
       with(checker, {noFields}),
       {},
       1,
       "level 4 FAILED: missing width, height, woodCount, bricks, points"},
      {"too large a number",
       with(checker, {huge}),
       {},
       1,
       huge + " FAILED: [0].width: a number too large for a double"},
      {"a text for a number",
       with(checker, {text}),
       {},
       1,
       text + " FAILED: [0].width: expected an integer, found a string"},
      {"a folder as input script",
       with(level, {"1", "--input", folder}),
       {},
       2,
       "corvale-game: the input script " + folder + " is a folder, not a file"},
      {"a level past the last",
       with(level, {"9999", "--input", script}),
       {},
       1,
       "--level 9999 is out of range: the levels are 1 to "},
      {"level 0", with(level, {"0"}), {}, 2, "corvale-game: --level needs a level number from 1, not 0"},
      {"a level that is no number", with(level, {"2x"}), {}, 2, "--level needs a level number from 1, not 2x"},
      {"no assets folder",
       with(level, {"1"}),
       {"CORVALE_ASSETS=" + (dir / "none").string()},
       1,
       "corvale-game: the assets folder " + (dir / "none").string() + " does not exist"},
      {"an assets folder without the game",
       with(checker, {}),
       {"CORVALE_ASSETS=" + folder},
       1,
       "corvale-game: the assets folder " + folder + " has no Corvale/ folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> env = c.env;
    env.push_back("TMPDIR=" + (dir / "tmp").string());
    GameRun run = RunGame(c.args, env);
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.exitCode, c.code) << all;
    EXPECT_EQ(Count(all, c.line), 1u) << all;
    EXPECT_EQ(all.find("terminate called"), std::string::npos) << all;
  }
  // A start-up that stops at the assets folder has made no data folder either.
  // (Every case above with a game data folder ran after it; check on a fresh one.)
  GameRun none =
      RunGame({"--headless", "--data-dir", (dir / "unmade").string()}, {"CORVALE_ASSETS=" + (dir / "none").string()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "unmade"));
  // The checker's scratch folders are gone, whatever the outcome.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

// Script commands with bad arguments stop the run with exit code 2 and say what is wrong.
TEST(HardeningCli, WaitAndCellTakeOnlyWhatMakesSense) {
  World w;
  ASSERT_TRUE(w.Load(Level({B(1, 0, 0), B(2, 5, 5)}, 2, 8, 6)));
  struct Case {
    const char* line;
    const char* message;  // empty: the command runs
  };
  const Case cases[] = {
      {"wait 1e999", "needs a number of seconds from 0 to 1000000"},
      {"wait 1e300", "needs a number of seconds from 0 to 1000000"},
      {"wait inf", "needs a number of seconds from 0 to 1000000"},
      {"wait nan", "needs a number of seconds from 0 to 1000000"},
      {"wait -1", "needs a number of seconds from 0 to 1000000"},
      {"wait 2s", "needs a number of seconds from 0 to 1000000"},
      {"wait", "needs a number of seconds from 0 to 1000000"},
      {"wait 1000001", "needs a number of seconds from 0 to 1000000"},
      {"wait 0", ""},
      {"wait 0.25", ""},
      {"cell 8 0", "cell (8, 0) is off the 8 x 6 board (X 0..7, Y 0..5)"},
      {"cell 0 6", "cell (0, 6) is off the 8 x 6 board (X 0..7, Y 0..5)"},
      {"cell -1 0", "cell (-1, 0) is off the 8 x 6 board (X 0..7, Y 0..5)"},
      {"cell 2147483648 0", "is not a cell X Y (two whole numbers)"},
      {"cell 1.5 0", "is not a cell X Y (two whole numbers)"},
      {"drag 1 1 2 1 9 1", "cell (9, 1) is off the 8 x 6 board"},
      {"cell 7 5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int64_t before = rt::Engine::Get().NowMicros();
    rt::InputScript::Result r = rt::InputScript::Run({c.line});
    if (!*c.message) {
      EXPECT_EQ(r.exitCode, 0) << r.message;
      continue;
    }
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_EQ(r.message.rfind("input line 1 (", 0), 0u) << r.message;
    EXPECT_EQ(rt::Engine::Get().NowMicros(), before) << "a refused command moved the clock";
  }
}

TEST(HardeningCli, ButtonsListsWhatCanBeClickedTopDialogFirst) {
  World w;
  ASSERT_TRUE(w.Load(Level({B(1, 0, 0), B(2, 5, 5)}, 2, 8, 8)));
  std::ostringstream out;
  ASSERT_EQ(rt::InputScript::Run({"buttons"}, 16667, out).exitCode, 0);
  const std::string line = out.str();
  ASSERT_EQ(line.rfind("buttons: ", 0), 0u) << line;
  std::vector<std::string> names;
  std::istringstream words(line.substr(9));
  for (std::string n; words >> n;) names.push_back(n);
  EXPECT_NE(std::find(names.begin(), names.end(), "btnRun"), names.end()) << line;
  // Every name listed can be clicked.
  for (const std::string& n : rt::InputScript::ButtonNames())
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_EQ(rt::InputScript::Run({"buttons now"}).exitCode, 2);
}

// Components that make and destroy nodes while they go, in either order, on Shutdown and when an
// engine is replaced: the engine stays whole until the last node is gone.
class Churner : public rt::Component {
 public:
  rt::NodeRef other;
  void OnDestroy() override {
    if (rt::Node* o = other.Get()) rt::Engine::Get().Destroy(o);
    rt::Engine::Get().CreateNode("made while going");
  }
  ~Churner() override { rt::Engine::Get().CreateNode("made in a destructor"); }
};

TEST(HardeningCli, EngineTeardownIsSafeInAnyOrder) {
  for (bool hostFirst : {true, false}) {
    SCOPED_TRACE(hostFirst);
    rt::Engine& e = rt::Engine::Create({});
    rt::Node* a = e.CreateNode("a");
    rt::Node* b = e.CreateNode("b");
    e.DontDestroyOnLoad(hostFirst ? a : b);
    auto* ca = a->AddComponent<Churner>();
    auto* cb = b->AddComponent<Churner>();
    ca->other = b->Ref();
    cb->other = a->Ref();
    rt::Delay(1, [] {});
    ASSERT_NO_FATAL_FAILURE(rt::Engine::Shutdown());
    EXPECT_FALSE(rt::Engine::Exists());
  }
  // Replaced by a new engine, the old one goes the same way.
  rt::Engine::Create({}).CreateNode("x")->AddComponent<Churner>();
  rt::Engine::Create({});
  EXPECT_TRUE(rt::Engine::Get().sceneRoots().empty());
  rt::Engine::Shutdown();
}

TEST(HardeningCli, AnAnalyticsFileThatCannotBeWrittenIsReportedOncePerOutage) {
  FreshWorld world;
  ASSERT_TRUE(world.Open());
  const std::filesystem::path file = platform::AnalyticsLog::File();
  platform::AnalyticsLog::Close();
  std::filesystem::create_directories(file);  // a folder in its place: no one can append to it
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(platform::AnalyticsLog::Append("{}"));
  EXPECT_EQ(Count(world.Log(), "analytics: cannot append to " + file.string()), 1u) << world.Log();

  std::filesystem::remove(file);
  EXPECT_TRUE(platform::AnalyticsLog::Append("{}"));
  EXPECT_EQ(Count(world.Log(), file.string() + " can be written again"), 1u) << world.Log();

  platform::AnalyticsLog::Close();
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(platform::AnalyticsLog::Append("{}"));
  EXPECT_EQ(Count(world.Log(), "analytics: cannot append to " + file.string()), 2u) << world.Log();
  platform::AnalyticsLog::Close();
  std::filesystem::remove(file);
  world.Close();
}

}  // namespace

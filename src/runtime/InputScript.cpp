/*
 * Plays a text script of input against the running engine, one command a line. Run splits each
 * line, feeds the engine's input, buttons, fields or window, and steps frames so that the input
 * takes effect before the next line. It stops at the first line that fails and returns a code with
 * a message: 2 for a line that cannot be carried out, 1 for an unmet expectation or a wait that
 * ran out, 0 otherwise. Names that are not built in are looked up in a table filled by AddCommand.
 */
#include "runtime/InputScript.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "runtime/Background.h"
#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Http.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/UIButton.h"
#include "runtime/UIInputField.h"
#include "runtime/Window.h"

namespace rt {
namespace {
// In a window the system's events (resizes, the close button) still come in between frames.
void Frame(int64_t frameMicros) {
  Engine& e = Engine::Get();
  if (e.backend() == Backend::Window) e.PumpEvents();
  e.Step(frameMicros);
}

// Every button under an active node, in drawing order (the last one is on top).
void CollectButtons(Node& n, std::vector<UIButton*>& out) {
  // An inactive or destroyed node hides its whole subtree, so the walk stops here. A parent is
  // added before its children, which are drawn over it.
  if (n.destroyed() || !n.activeSelf()) return;
  if (auto* b = n.GetComponent<UIButton>()) out.push_back(b);
  for (size_t i = 0; i < n.children().size(); ++i) CollectButtons(*n.children()[i], out);
}

// Clickable buttons, top dialog first.
std::vector<UIButton*> Clickable() {
  std::vector<UIButton*> drawn;
  for (Node* canvas : EventSystem::CanvasesInDrawOrder()) CollectButtons(*canvas, drawn);
  std::vector<UIButton*> out;
  // Walking the drawing order backwards puts the topmost button first, which decides the winner
  // when several share a name.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
    if ((*it)->IsInteractable()) out.push_back(*it);
  return out;
}

// The whole text as a number; none for "5x", "", or a value out of range.
template <typename T>
std::optional<T> Number(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign, so "+5" gives none. For floating types it does
  // accept "inf" and "nan", which is why callers test isfinite as well.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::map<std::string, InputScript::Command>& Commands() {
  static std::map<std::string, InputScript::Command> commands;
  return commands;
}

// The first input field of that name under an active node.
UIInputField* FindField(const std::string& name) {
  UIInputField* found = nullptr;
  Engine::Get().VisitAll([&](Node& n) {
    // The visit goes on after a match, so the found test keeps the first one. A node whose field
    // is not interactable does not end the search; a later node of the same name can still match.
    if (found || n.destroyed() || n.name != name || !n.activeInHierarchy()) return;
    if (auto* f = n.GetComponent<UIInputField>(); f && f->IsInteractable()) found = f;
  });
  return found;
}

size_t Outstanding() { return Http::PendingCount() + Background::PendingCount(); }

// Keep this in step with the branches in Run. They are tried before the command table, so a
// built-in name missing here could be registered but its command would never run.
const std::set<std::string> kBuiltIn = {"cell",   "drag",      "click",  "buttons",      "type",
                                        "wait",   "wait-http", "shot",   "key",          "wheel",
                                        "resize", "move",      "window", "expect-scene", "quit"};

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::optional<InputScript::Board> CurrentBoard() {
  Engine& e = Engine::Get();
  const TouchableBoard* shown = e.FindObjectOfType<TouchableBoard>();
  if (shown && !shown->BoardReady()) {
    // A board that is not ready gets one step of zero length to settle. It is then looked up
    // again, because the step may have removed or replaced the object.
    e.Step(0);
    shown = e.FindObjectOfType<TouchableBoard>();
  }
  return shown ? shown->BoardOnScreen() : std::nullopt;
}
}  // namespace

std::optional<std::vector<std::string>> InputScript::ReadLines(const std::string& file, std::string* error) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on some systems and fail only on reading, so it is
  // ruled out first. With the error code, a missing path does not throw here and is reported by
  // the open below.
  if (std::filesystem::is_directory(file, ec)) {
    if (error) *error = "the input script " + file + " is a folder, not a file";
    return std::nullopt;
  }
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read the input script " + file;
    return std::nullopt;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  // Reaching the end of the file also stops getline, but only a real read error sets the bad bit.
  if (in.bad()) {
    if (error) *error = "cannot read the input script " + file;
    return std::nullopt;
  }
  return lines;
}

void InputScript::AddCommand(const std::string& name, Command command) {
  // A built-in name is ignored without a message; registering another name twice keeps the later
  // command.
  if (!kBuiltIn.count(name)) Commands()[name] = std::move(command);
}

bool InputScript::Click(const std::string& name) {
  // The button is pressed directly by name, with no pointer event and no position involved.
  for (UIButton* b : Clickable())
    if (b->node()->name == name) {
      b->Press();
      return true;
    }
  return false;
}

std::vector<std::string> InputScript::ButtonNames() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (UIButton* b : Clickable()) {
    const std::string& name = b->node()->name;
    // Names shared by several buttons are listed once, at the place of the topmost, which is the
    // one Click would press. Unnamed buttons are left out.
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  }
  return names;
}

InputScript::Result InputScript::Run(const std::vector<std::string>& lines, int64_t frameMicros, std::ostream& out) {
  Engine& e = Engine::Get();
  int lineNo = 0;
  for (const std::string& raw : lines) {
    // Blank lines and comments are counted before they are skipped, so messages give the line's
    // true place in the script.
    ++lineNo;
    std::istringstream ss(raw);
    std::string cmd;
    if (!(ss >> cmd) || cmd[0] == '#') continue;
    std::string where = "input line " + std::to_string(lineNo) + " (" + raw + "): ";
    std::vector<std::string> args;
    for (std::string a; ss >> a;) args.push_back(a);
    // Board cells of args[first...]; an error text when one is not a cell of the board shown.
    auto toPoints = [&](size_t first, std::vector<Vec2>* points) -> std::string {
      // The board is looked up for each command, since earlier lines may have changed the scene or
      // the layout.
      std::optional<Board> b = CurrentBoard();
      if (!b || !b->cellToScreen) return "there is no board on the screen";
      for (size_t i = first; i + 1 < args.size(); i += 2) {
        auto x = Number<int>(args[i]), y = Number<int>(args[i + 1]);
        if (!x || !y) return args[i] + " " + args[i + 1] + " is not a cell X Y (two whole numbers)";
        // Cells count from 0, so on an 8 x 8 board 7 is the last valid X or Y and 8 is refused.
        if (*x < 0 || *x >= b->width || *y < 0 || *y >= b->height)
          return "cell " + Cell(*x, *y) + " is off the " + std::to_string(b->width) + " x " +
                 std::to_string(b->height) + " board (X 0.." + std::to_string(b->width - 1) + ", Y 0.." +
                 std::to_string(b->height - 1) + ")";
        points->push_back(b->cellToScreen(*x, *y));
      }
      return "";
    };
    if (cmd == "cell") {
      if (args.size() != 2) return {2, where + "needs a board cell X Y"};
      std::vector<Vec2> pts;
      if (std::string error = toPoints(0, &pts); !error.empty()) return {2, where + error};
      e.input().PointerDown(0, pts[0]);
      // A frame between down and up lets the game see the touch begin before it sees it end.
      Frame(frameMicros);
      e.input().PointerUp(0, pts[0]);
      Frame(frameMicros);
    } else if (cmd == "drag") {
      if (args.size() < 4 || args.size() % 2 != 0) return {2, where + "needs at least two cells X Y"};
      std::vector<Vec2> pts;
      // All cells are converted before the finger goes down, so a bad cell late in the list cannot
      // leave a touch half done.
      if (std::string error = toPoints(0, &pts); !error.empty()) return {2, where + error};
      e.input().PointerDown(0, pts[0]);
      Frame(frameMicros);
      // Each further cell gets a move and a frame of its own. "drag 0 0 1 0 1 1" has three points
      // and takes four frames: down, two moves, and up at the last point.
      for (size_t i = 1; i < pts.size(); ++i) {
        e.input().PointerMove(0, pts[i]);
        Frame(frameMicros);
      }
      e.input().PointerUp(0, pts.back());
      Frame(frameMicros);
    } else if (cmd == "click") {
      if (args.size() != 1) return {2, where + "needs a button name"};
      if (!Click(args[0])) return {2, where + "no active, interactable button named " + args[0] + " (see: buttons)"};
      Frame(frameMicros);
    } else if (cmd == "buttons") {
      if (!args.empty()) return {2, where + "takes no arguments"};
      std::vector<std::string> names = ButtonNames();
      out << "buttons:";
      for (const std::string& n : names) out << ' ' << n;
      out << '\n';
      out.flush();
    } else if (cmd == "wait") {
      std::optional<double> s = args.size() == 1 ? Number<double>(args[0]) : std::nullopt;
      // The isfinite test matters for "nan", which is neither below 0 nor above the maximum and
      // would pass both comparisons.
      if (!s || !std::isfinite(*s) || *s < 0 || *s > kMaxWaitSeconds) {
        return {2, where + "needs a number of seconds from 0 to " +
                       std::to_string(static_cast<long long>(kMaxWaitSeconds))};
      }
      if (e.backend() == Backend::Window) {
        // In a window the wait follows the engine's clock and ends early when a quit is requested.
        // The last frame is cut to the time left: with frames of 16000 microseconds and 5000
        // remaining, the step is 5000.
        const int64_t end = e.NowMicros() + SecondsToMicros(*s);
        while (e.NowMicros() < end && !e.quitRequested()) Frame(std::min(frameMicros, end - e.NowMicros()));
      } else {
        e.Advance(*s, frameMicros);
      }
    } else if (cmd == "type") {
      if (args.empty()) return {2, where + "needs a field name and the text"};
      UIInputField* field = FindField(args[0]);
      if (!field) return {2, where + "no active input field named " + args[0]};
      // The rest of the line after the name, as written (inner spaces kept).
      std::istringstream words(raw);
      std::string skip;
      // The second read overwrites the first, so this skips the command and then the field name.
      words >> skip >> skip;
      std::string text;
      std::getline(words, text);
      const size_t first = text.find_first_not_of(" \t");
      // Trims both ends, including the carriage return of a Windows line ending. For "   a  b "
      // the first kept index is 3 and the last is 6, so 6 + 1 - 3 = 4 characters remain: "a  b".
      // With no text after the name, the field is set to empty.
      text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
      field->SetText(text);
      Frame(frameMicros);
    } else if (cmd == "wait-http") {
      // Real replies take real time, which a headless wait does not: frames run (with a
      // millisecond's sleep between them) until no request and no background job is open.
      std::optional<double> s = args.empty()       ? std::optional<double>(kDefaultHttpWaitSeconds)
                                : args.size() == 1 ? Number<double>(args[0])
                                                   : std::nullopt;
      if (!s || !std::isfinite(*s) || *s < 0 || *s > kMaxHttpWaitSeconds)
        return {2, where + "takes at most a number of seconds from 0 to " +
                       std::to_string(static_cast<int>(kMaxHttpWaitSeconds))};
      // A reply may start more (a scene that loads and asks for its list): done only once
      // kQuietFrames frames in a row have had nothing open.
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(*s);
      // The limit is real time, whatever length of frame is simulated. One frame with something
      // open sets the count back to zero. With a limit of 0 no frame runs and the command just
      // checks what is open now.
      for (int quiet = 0; quiet < kQuietFrames && std::chrono::steady_clock::now() < until;) {
        Frame(frameMicros);
        if (Outstanding() == 0) {
          ++quiet;
        } else {
          quiet = 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      // Only open work is a failure; running out of time during the quiet frames still passes.
      if (Outstanding() != 0)
        return {1, where + std::to_string(Http::PendingCount()) + " requests and " +
                       std::to_string(Background::PendingCount()) + " background jobs still open"};
    } else if (cmd == "shot") {
      if (args.size() != 1) return {2, where + "needs a file name"};
      if (!e.renderer()) return {2, where + "this run does not draw; shots need the drawing backend"};
      if (!e.renderer()->SavePng(e, args[0])) return {2, where + "cannot write " + args[0]};
    } else if (cmd == "key") {
      // The rest of the line: SDL's key names may hold spaces ("AC Back").
      std::string name;
      for (const std::string& a : args) name += (name.empty() ? "" : " ") + a;
      std::optional<KeyPress> k = name.empty() ? std::nullopt : KeyPress::FromName(name);
      if (!k) return {2, where + "needs a key, as SDL names it (Escape, Space, Return, F11, ctrl+Z)"};
      // An input field gets the key first, and the game's input sees it only if no field took it.
      if (!UIInputField::TakeKey(*k)) e.input().KeyDown(*k);
      Frame(frameMicros);
    } else if (cmd == "wheel") {
      // One or three arguments are accepted; two would give an X without a Y and end in the error
      // below.
      std::optional<float> notches = args.size() == 1 || args.size() == 3 ? Number<float>(args[0]) : std::nullopt;
      if (!notches || !std::isfinite(*notches) || std::fabs(*notches) > 100)
        return {2, where + "needs notches from -100 to 100 (up > 0), then optionally screen pixels X Y"};
      // Without a point the wheel turns at the middle of the screen, which is 640, 360 on a 1280 x
      // 720 screen.
      Vec2 at{e.ScreenWidth() / 2.0f, e.ScreenHeight() / 2.0f};
      if (args.size() == 3) {
        auto x = Number<int>(args[1]), y = Number<int>(args[2]);
        if (!x || !y) return {2, where + args[1] + " " + args[2] + " is not a point X Y (two whole numbers)"};
        at = {static_cast<float>(*x), static_cast<float>(*y)};
      }
      e.input().Wheel(at, {0, *notches});
      Frame(frameMicros);
    } else if (cmd == "resize" || cmd == "move") {
      auto x = args.size() == 2 ? Number<int>(args[0]) : std::nullopt;
      auto y = args.size() == 2 ? Number<int>(args[1]) : std::nullopt;
      bool sized = cmd == "resize";
      // The limits apply to sizes alone; a place may be negative, as on a monitor left of or above
      // the main one.
      if (!x || !y ||
          (sized && (*x < Window::kMinSize || *x > Window::kMaxSize || *y < Window::kMinSize || *y > Window::kMaxSize)))
        return {2, where + (sized ? "needs a size W H from 64 to 8192" : "needs a place X Y (whole numbers)")};
      if (sized)
        e.window().Resize(*x, *y);
      else
        e.window().Move(*x, *y);
      Frame(frameMicros);
    } else if (cmd == "window") {
      if (!args.empty()) return {2, where + "takes no arguments"};
      const WindowPlacement& p = e.window().placement();
      out << "window: " << p.width << "x" << p.height;
      // A negative number brings its own sign and others get a plus, so 10 and -20 print as
      // "+10-20". A place left to the system is not printed.
      if (p.x != WindowPlacement::kSystemPlaced) out << (p.x < 0 ? "" : "+") << p.x << (p.y < 0 ? "" : "+") << p.y;
      out << (p.fullscreen ? " full screen" : " windowed") << "; screen " << e.ScreenWidth() << "x" << e.ScreenHeight()
          << " at " << e.view().x << "," << e.view().y << '\n';
      out.flush();
    } else if (cmd == "expect-scene") {
      if (args.size() != 1) return {2, where + "needs a scene name"};
      // Code 1 tells an unmet expectation from a badly written line, which gives 2.
      if (e.activeScene() != args[0])
        return {1, where + "expected scene " + args[0] + " but the scene is " + e.activeScene()};
    } else if (cmd == "quit") {
      return {0, "quit"};
    } else if (auto it = Commands().find(cmd); it != Commands().end()) {
      // A registered command reports success with an empty string. Any other text becomes the
      // error message and ends the run before its frame.
      if (std::string error = it->second(args); !error.empty()) return {2, where + error};
      Frame(frameMicros);
    } else {
      return {2, where + "unknown command " + cmd};
    }
  }
  // The empty message tells a script that reached its end from one stopped by the quit command,
  // which also returns 0.
  return {0, ""};
}

}  // namespace rt

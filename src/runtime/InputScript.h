#pragma once
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/Math.h"

namespace rt {

class UIButton;

// Drives the game as a person would, one command a line:
//   cell X Y | drag X1 Y1 X2 Y2 ... | click NAME | buttons | type NAME TEXT | wait SECONDS |
//   shot FILE | key NAME | wheel NOTCHES [X Y] | resize W H | move X Y | window |
//   expect-scene NAME | wait-http [SECONDS] | quit
// and the commands the game adds. Lines starting with '#' and blank lines are skipped.
class InputScript {
 public:
  // A command of the game's own: gets the words after its name; returns an error text, or ""
  // when it did its work.
  using Command = std::function<std::string(const std::vector<std::string>& args)>;
  struct Result {
    int exitCode = 0;  // 0 done, 1 an expectation failed, 2 a bad command or a missing button
    std::string message;
  };
  // The board on the screen: its size in cells and where a cell is on the screen.
  struct Board {
    int width = 0;
    int height = 0;
    std::function<Vec2(int x, int y)> cellToScreen;
  };

  // Longest single wait, in seconds.
  static constexpr double kMaxWaitSeconds = 1e6;
  // How long wait-http waits for open requests, in real seconds, unless told; and at most.
  static constexpr double kDefaultHttpWaitSeconds = 10;
  static constexpr double kMaxHttpWaitSeconds = 600;
  // Frames in a row with nothing open that end a wait-http.
  static constexpr int kQuietFrames = 10;

  // Adds (or replaces) a command; a built-in one cannot be replaced.
  static void AddCommand(const std::string& name, Command command);

  static std::optional<std::vector<std::string>> ReadLines(const std::string& file, std::string* error);
  // Runs the commands; frameMicros is the frame length used while waiting. `buttons` writes to `out`.
  static Result Run(const std::vector<std::string>& lines, int64_t frameMicros = 16667, std::ostream& out = std::cout);
  // The first active, interactable button of that name, top dialog first; false when none.
  static bool Click(const std::string& name);
  // The names of the buttons that can be clicked now, top dialog first, each once.
  static std::vector<std::string> ButtonNames();
};

// Implemented by the component that shows a board of cells; `cell` and `drag` touch the board of
// the first live one.
class TouchableBoard {
 public:
  virtual ~TouchableBoard() = default;
  // False until the component has set its board up; a script may touch cells before the scene
  // has had its first frame, and then gets that frame first.
  virtual bool BoardReady() const = 0;
  // The board as it is on the screen now; none when it cannot be seen.
  virtual std::optional<InputScript::Board> BoardOnScreen() const = 0;
};

}  // namespace rt

#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Math.h"

namespace rt {

// Drives the game as a person would, one command a line:
//   cell X Y | drag X1 Y1 X2 Y2 ... | click NAME | wait SECONDS | shot FILE | expect-scene NAME | quit
// Lines starting with '#' and blank lines are skipped.
class InputScript {
 public:
  struct Result {
    int exitCode = 0;  // 0 done, 1 an expectation failed, 2 a bad command or a missing button
    std::string message;
  };
  // Maps a board cell to a screen point; set by the game.
  static inline std::function<std::optional<Vec2>(int, int)> cellToScreen;

  static std::optional<std::vector<std::string>> ReadLines(const std::string& file, std::string* error);
  // Runs the commands; frameMicros is the frame length used while waiting.
  static Result Run(const std::vector<std::string>& lines, int64_t frameMicros = 16667);
  // The first active, interactable button of that name, top dialog first; false when none.
  static bool Click(const std::string& name);
};

}  // namespace rt

#pragma once
#include <string>

namespace rt {

// The system clipboard's text in a window; without one, a clipboard of this process only.
class Clipboard {
 public:
  static void SetText(const std::string& utf8);
  static std::string GetText();
};

}  // namespace rt

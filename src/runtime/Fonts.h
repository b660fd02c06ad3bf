#pragma once
#include <map>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace rt {

// Fonts found through fontconfig: DejaVu Sans, with a CJK fallback.
class Fonts {
 public:
  // Checks that the fonts are installed; false with a clear log line naming the package.
  static bool Check();
  static TTF_Font* Get(int pixelSize, bool bold, bool cjk);
  static void Clear();
  static std::string FindFile(const std::string& pattern, const std::string& family);
  static bool NeedsCjk(const std::string& utf8);
};

}  // namespace rt

/*
 * Finds the font files through fontconfig and opens them with SDL_ttf, once per size, weight and
 * script. The paths are looked up once per process and shared by Check and Get. The cache owns the
 * fonts, so a pointer from Get is good only until Clear.
 */
#include "runtime/Fonts.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <tuple>

#include "runtime/Log.h"

namespace rt {
namespace {
std::map<std::tuple<int, bool, bool>, TTF_Font*>& Cache() {
  static std::map<std::tuple<int, bool, bool>, TTF_Font*> m;
  return m;
}
struct Files {
  std::string regular, bold, cjk;
  bool looked = false;
};
Files& FontFiles() {
  static Files f;
  if (!f.looked) {
    // Set even if nothing is found: a font installed while the program runs is not noticed.
    f.looked = true;
    f.regular = Fonts::FindFile("DejaVu Sans:style=Book", "DejaVu Sans");
    f.bold = Fonts::FindFile("DejaVu Sans:style=Bold", "DejaVu Sans");
    if (f.bold.empty()) f.bold = f.regular;
    f.cjk = Fonts::FindFile("WenQuanYi Micro Hei", "WenQuanYi Micro Hei");
  }
  return f;
}
}  // namespace

std::string Fonts::FindFile(const std::string& pattern, const std::string& family) {
  if (!FcInit()) return {};
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return {};
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  std::string file;
  if (match) {
    FcChar8* fam = nullptr;
    FcChar8* path = nullptr;
    // fontconfig answers with the closest font it has, so the family is compared to reject a
    // substitute. The path belongs to match and is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && family == reinterpret_cast<char*>(fam) &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

bool Fonts::Check() {
  Files& f = FontFiles();
  if (f.regular.empty()) {
    LogError("the font DejaVu Sans is not installed; install the package fonts-dejavu-core");
    return false;
  }
  if (f.cjk.empty())
    LogWarn("the CJK font WenQuanYi Micro Hei is missing (package fonts-wqy-microhei); Chinese text will not show");
  return true;
}

bool Fonts::NeedsCjk(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // In UTF-8 these lead bytes cover U+3000 to U+9FFF. Continuation bytes end at 0xBF, so they
    // can't match: "é" (C3 A9) does not count, "中" (E4 B8 AD) does.
    return u >= 0xE3 && u <= 0xE9;
  });
}

TTF_Font* Fonts::Get(int pixelSize, bool bold, bool cjk) {
  // Clamped before the key is made, so sizes 2 and 4 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto key = std::make_tuple(pixelSize, bold, cjk);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    LogError(std::string("cannot start the font renderer: ") + TTF_GetError());
    return nullptr;
  }
  Files& f = FontFiles();
  const std::string& file = cjk && !f.cjk.empty() ? f.cjk : (bold ? f.bold : f.regular);
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  if (!font && !file.empty()) LogError("cannot open font " + file + ": " + TTF_GetError());
  // There is one CJK file for both weights, so bold is synthesised.
  if (font && cjk && bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  // A failed open is cached as null too, so its error is logged once per key and not on every
  // call.
  cache[key] = font;
  return font;
}

void Fonts::Clear() {
  for (auto& [k, f] : Cache())
    if (f) TTF_CloseFont(f);
  Cache().clear();
}

}  // namespace rt

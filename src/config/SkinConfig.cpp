/*
 * Turns a skin's "r#g#b" texts into colours on first request and caches the result.
 */
#include "config/SkinConfig.h"

#include <cstdlib>

rt::Color SkinConfig::GetColor() {
  // Once cached, a later change to the text has no effect.
  if (!color_) color_ = ParseColor(color);
  return *color_;
}

rt::Color SkinConfig::GetTailColor() {
  if (!tailColor_) tailColor_ = ParseColor(tailColor);
  return *tailColor_;
}

rt::Color SkinConfig::ParseColor(const std::string& text) {
  float rgb[3] = {0, 0, 0};
  size_t start = 0;
  // "255#51" gives 1, 0.2 and 0: the absent third part keeps its initial zero.
  for (int i = 0; i < 3 && start <= text.size(); ++i) {
    size_t end = text.find('#', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char* stop = nullptr;
    float v = std::strtof(part.c_str(), &stop);
    if (stop != part.c_str()) rgb[i] = v / 255.0f;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {rgb[0], rgb[1], rgb[2], 1.0f};
}

#pragma once
#include <optional>
#include <string>

#include "config/ConfigTypes.h"
#include "runtime/Math.h"

// One sheep or wolf skin.
struct SkinConfig {
  int id = 0;  // from 1; its position in its list
  std::string image;
  int price = 0;          // diamonds
  SkinRewardType type{};  // 0 when the table leaves it out
  std::string name;
  std::string enName;
  ItemType itemType = ItemType::NONE;
  std::string tailColor;  // "r#g#b", each 0..255
  std::string color;      // "r#g#b", each 0..255

  // Parsed on the first call, then kept.
  rt::Color GetColor();
  rt::Color GetTailColor();
  const std::string& GetName() const { return name; }

  // "r#g#b" -> opaque colour; a part that is missing or not a number reads as 0.
  static rt::Color ParseColor(const std::string& text);

 private:
  std::optional<rt::Color> color_;
  std::optional<rt::Color> tailColor_;
};

#pragma once
#include <string>
#include <vector>

#include "config/ConfigTypes.h"

// One kind of board element.
struct ElementDetailConfig {
  int id = 0;
  WormType type = WormType::None;
  std::string image;       // "SquareUI" sprite for the editor's element views
  std::string levelImage;  // "SquareUI" sprite for level previews
  int rotation = 0;
  bool union_ = false;  // "union" in the table; carried, not read
  int width = 0;
  int height = 0;
  bool flip = false;
  bool production = false;
  bool overlap = false;
  std::vector<float> offset;

  int GetWidth() const { return width < 2 ? 1 : width; }
  int GetHeight() const { return height < 2 ? 1 : height; }
  const std::string& GetDefaultImage() const { return image; }
};

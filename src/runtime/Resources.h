#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Math.h"
#include "runtime/StringMap.h"

namespace rt {

class Node;

// One picture of an atlas. Size is the picture's native size in pixels; pixelsPerUnit maps it to
// world units on the board. Border (left, bottom, right, top) is for sliced drawing.
struct Sprite {
  std::string name;
  std::string file;
  std::string atlas;
  Vec2 size;
  float pixelsPerUnit = 100;
  float border[4] = {0, 0, 0, 0};
  bool svg = true;
  Vec2 WorldSize() const { return {size.x / pixelsPerUnit, size.y / pixelsPerUnit}; }
};

// A folder of SVG/PNG pictures; an optional _atlas.json sets pixelsPerUnit and slice borders.
class Atlas {
 public:
  std::string path;
  const Sprite* Get(const std::string& name) const;
  const StringMap<Sprite>& sprites() const { return sprites_; }

 private:
  friend class Resources;
  StringMap<Sprite> sprites_;  // by name
};

using TemplateBuilder = std::function<Node*(Node* parent)>;

// Resources by path ("Corvale/Config/LevelConfigs", "Corvale/SquareUI", "Corvale/Prefabs/...").
class Resources {
 public:
  // Text resource; a path without extension also finds path.json and path.txt.
  static std::optional<std::string> LoadText(const std::string& path);
  static std::string FilePath(const std::string& path);
  static const Atlas* LoadAtlas(const std::string& path);
  // Sprite by atlas path and name; logs once and returns null when missing.
  static const Sprite* GetSprite(const std::string& atlasPath, const std::string& name);
  static void RegisterTemplate(const std::string& path, TemplateBuilder builder);
  static bool HasTemplate(const std::string& path);
  // Builds a view template under parent (a scene root when null); null when unknown.
  static Node* Instantiate(const std::string& path, Node* parent);
  static void UnloadUnused();
  static void ClearAtlases();
};

// Reads width/height of an SVG's root element; (0, 0) when absent.
Vec2 SvgNativeSize(const std::string& svgText);

}  // namespace rt

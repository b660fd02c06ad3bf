#pragma once
#include <string>

#include "config/ElementDetailConfig.h"
#include "config/GamePrefix.h"
#include "config/LevelConfig.h"
#include "runtime/Math.h"
#include "runtime/PersistentSingleton.h"

class ElementView;
namespace rt {
class Node;
}

// Small read-only pictures of levels for the level lists, built from UI images.
class LevelsMan : public PersistentSingleton<LevelsMan> {
 public:
  static constexpr const char* kLevelItemTemplate = CORVALE_GAME_PREFIX "Prefabs/Element/LevelItem";

  // Registers the preview element template (once per process).
  static void RegisterTemplates();

  // Makes the preview element template ready; CreateLevel calls it when needed.
  void Init();
  // A preview of `config`, maxWidth canvas units tall, centred on `parent`; node "level_<id>".
  rt::Node* CreateLevel(const LevelConfig& config, float maxWidth, rt::Node* parent);
  ElementView* CreateElement(const BrickConfig& brickConfig, ElementDetailConfig* detailConfig,
                             const std::string& templatePath, rt::Node* parent);
  // Centre of a cell and drawing offset of a kind, in the current preview's units.
  rt::Vec2 GetBrickPos(int col, int row) const;
  rt::Vec2 GetBrickOffset(const ElementDetailConfig* detailConfig) const;

  std::string levelItemTemplate;  // empty until Init
  rt::Vec2 gridSize;              // cell size of the current preview
  rt::Vec2 maxSize;               // extent of the current preview
  float elementScale = 1;
};

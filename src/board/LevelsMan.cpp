/*
 * Builds level previews from UI images. CreateLevel derives cell size, extent and element scale
 * from the level's height, then makes an element for each brick of a known kind; CreateElement and
 * the position methods read those shared fields. The fields describe the latest preview only, so
 * positions for a level have to be asked for before another is created.
 */
#include "board/LevelsMan.h"

#include "board/ElementView.h"
#include "config/BoardGeometry.h"
#include "config/ConfigMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"

void LevelsMan::RegisterTemplates() {
  if (rt::Resources::HasTemplate(kLevelItemTemplate)) return;
  rt::Resources::RegisterTemplate(kLevelItemTemplate, [](rt::Node* parent) {
    rt::Node* root = rt::ui::Rect(parent, "LevelItem", rt::ui::kCenter, {0, 0}, {48, 48});
    auto* view = root->AddComponent<ElementView>();
    // The picture is a child so that mirroring leaves the element's own position alone.
    view->image = rt::ui::Image(root, "image", "", "", rt::ui::kCenter, {0, 0}, {48, 48});
    // The picture takes no touches, so they can reach what lies under it.
    view->image->raycastTarget = false;
    return root;
  });
}

void LevelsMan::Init() {
  RegisterTemplates();
  levelItemTemplate = kLevelItemTemplate;
}

rt::Node* LevelsMan::CreateLevel(const LevelConfig& config, float maxWidth, rt::Node* parent) {
  if (levelItemTemplate.empty()) Init();
  // maxWidth is the height of the picture: at 200 units, a board 8 wide and 10 high gets cells of
  // 20, an extent of 160 x 200 and a scale of 20 / 48. A height of 0 gives cells of 0 instead of a
  // division by zero.
  float cell = config.height > 0 ? maxWidth / config.height : 0;
  gridSize = {cell, cell};
  maxSize = {config.height > 0 ? config.width * maxWidth / config.height : 0, maxWidth};
  elementScale = cell / 48;

  rt::Node* level = rt::Engine::Get().CreateNode("level_" + std::to_string(config.id));
  level->AddComponent<rt::RectTransform>()->sizeDelta = maxSize;
  ConfigMan* configs = ConfigMan::Instance();
  for (const BrickConfig& brick : config.bricks) {
    ElementDetailConfig* kind = configs->GetElementDetailConfig(brick.id);
    if (!kind) {
      rt::LogWarn("level " + std::to_string(config.id) + ": no element kind " + std::to_string(brick.id) +
                  "; left out of the preview");
      continue;
    }
    CreateElement(brick, kind, levelItemTemplate, level);
  }
  level->SetParent(parent);
  // Set after attaching, so that scale and position hold relative to the new parent.
  level->localScale = {1, 1, 1};
  level->localPosition = {0, 0, 0};
  return level;
}

ElementView* LevelsMan::CreateElement(const BrickConfig& brickConfig, ElementDetailConfig* detailConfig,
                                      const std::string& templatePath, rt::Node* parent) {
  rt::Node* node = rt::Resources::Instantiate(templatePath, parent);
  if (!node) return nullptr;
  node->localScale = {elementScale, elementScale, 1};
  rt::Vec2 pos = GetBrickPos(brickConfig.x, brickConfig.y) + GetBrickOffset(detailConfig);
  node->localPosition = {pos.x, pos.y, 0};
  ElementView* view = node->GetComponent<ElementView>();
  if (!view) {
    rt::LogError("view template " + templatePath + " has no ElementView");
    return nullptr;
  }
  view->Init(brickConfig, detailConfig);
  view->SetNativeSize();
  return view;
}

rt::Vec2 LevelsMan::GetBrickPos(int col, int row) const {
  const CellPoint<float> p = CellPosition(col, row, gridSize.x, gridSize.y, maxSize.x, maxSize.y);
  return {p.x, p.y};
}

rt::Vec2 LevelsMan::GetBrickOffset(const ElementDetailConfig* detailConfig) const {
  // A kind with fewer than two offset values is drawn on the cell's centre.
  if (!detailConfig || detailConfig->offset.size() < 2) return {0, 0};
  const CellPoint<float> o = CellOffset(detailConfig->offset[0], detailConfig->offset[1], gridSize.x, gridSize.y);
  return {o.x, o.y};
}

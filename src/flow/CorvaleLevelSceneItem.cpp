/*
 * Builds and runs one button of a level list. The registered template assembles the node tree and
 * hands its parts to the component; Create instantiates it, and Init must then supply a level,
 * since Refresh decides from it whether the button is hidden, locked or open. An open button gets
 * a miniature of its level: LevelsMan lays out the board, and its cell size and positions then
 * place the floor tiles and set the scale. A click on an open level passes its id through GameMan
 * and loads the game scene.
 */
#include "flow/CorvaleLevelSceneItem.h"

#include <algorithm>
#include <string>

#include "board/LevelsMan.h"
#include "board/BoardView.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "shell/AudioPlayer.h"

namespace {
using namespace rt;

constexpr const char* kUI = "Corvale/UI";
constexpr const char* kSquareUI = "Corvale/SquareUI";
const Color kInk = Color::Rgb(255, 255, 255);

UIText* Caption(Node* parent, const std::string& name, float size, Vec2 anchor, Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, "", size, kInk, anchor, pos, box);
  t->bold = true;
  t->outlineColor = Color::Rgb(0, 0, 0, 110);
  t->outlineWidth = 2;
  return t;
}

// The cells a level uses: its elements' footprints with a cell of floor around them, on the board.
struct CellBox {
  int x0, y0, x1, y1;
};
// The box starts inside out, so the first footprint cell sets both corners. With no cells x1 stays
// -1, below x0, and the whole board is returned. On an 8 by 8 board, cells from (2,3) to (4,3)
// give {1, 2, 5, 4}; the clamping keeps the extra ring on the board.
CellBox UsedCells(const LevelConfig& level) {
  CellBox box{level.width, level.height, -1, -1};
  ConfigMan* cm = ConfigMan::Instance();
  for (const BrickConfig& b : level.bricks)
    for (const BrickPos& c : BoardView::Footprint(b.x, b.y, cm->GetElementDetailConfig(b.id)))
      box = {std::min(box.x0, c.x), std::min(box.y0, c.y), std::max(box.x1, c.x), std::max(box.y1, c.y)};
  if (box.x1 < box.x0) return {0, 0, level.width - 1, level.height - 1};
  return {std::max(0, box.x0 - 1), std::max(0, box.y0 - 1), std::min(level.width - 1, box.x1 + 1),
          std::min(level.height - 1, box.y1 + 1)};
}

Node* BuildLevelItem(Node* parent) {
  using Item = CorvaleLevelItemComponent;
  UIImage* face = ui::Sliced(parent, "LevelItem", kUI, "panel", ui::kCenter, {0, 0}, {Item::kWidth, Item::kHeight});
  Node* root = face->node();
  auto* item = root->AddComponent<Item>();
  auto* button = root->AddComponent<UIButton>();
  button->pressedScale = 0.96f;
  button->onClick = [item] { item->LevelClicked(); };

  // Open: a strip with the level number and the skipped mark over the board.
  item->ndUnLock = ui::Fill(root, "ndUnLock");
  item->ndLevel = ui::Rect(item->ndUnLock, "ndLevel", ui::kBottom, {0, 12 + Item::kBoardRoom.y / 2}, Item::kBoardRoom);
  UIImage* tab = ui::Sliced(item->ndUnLock, "tabLevel", kUI, "btn_green", ui::kTopLeft, {66, -28}, {112, 44});
  // The decorations take no raycasts, so a press on them still reaches the button on the root.
  tab->raycastTarget = false;
  item->lblLevel = Caption(tab->node(), "lblLevel", 26, ui::kCenter, {0, 2}, {100, 36});
  UIImage* skipped = ui::Sliced(item->ndUnLock, "ndSkippedLevel", kUI, "btn_orange", ui::kTopRight, {-80, -28},
                                {140, 44});
  skipped->raycastTarget = false;
  item->ndSkippedLevel = skipped->node();
  UIImage* skipIcon = ui::Image(skipped->node(), "icon", kUI, "icon_next", ui::kLeft, {24, 1}, {26, 26});
  skipIcon->raycastTarget = false;
  UIText* skippedText = Caption(skipped->node(), "lblSkipped", 22, ui::kRight, {-48, 2}, {88, 32});
  skippedText->text = "Skipped";

  // Locked: darker face, a padlock, the number under it.
  UIImage* lockFace = ui::Sliced(root, "ndLock", kUI, "panel_dark", ui::kCenter, {0, 0}, {Item::kWidth, Item::kHeight});
  lockFace->raycastTarget = false;
  lockFace->color.a = 0.9f;
  item->ndLock = lockFace->node();
  UIImage* padlock = ui::Image(item->ndLock, "lock", kUI, "lock", ui::kCenter, {0, 24}, {104, 104});
  padlock->raycastTarget = false;
  item->lblLevel2 = Caption(item->ndLock, "lblLevel2", 34, ui::kCenter, {0, -70}, {200, 50});
  return root;
}
}  // namespace

void CorvaleLevelItemComponent::RegisterTemplate() {
  if (!Resources::HasTemplate(kTemplatePath)) Resources::RegisterTemplate(kTemplatePath, BuildLevelItem);
}

CorvaleLevelItemComponent* CorvaleLevelItemComponent::Create(Node* parent) {
  RegisterTemplate();
  Node* n = Resources::Instantiate(kTemplatePath, parent);
  return n ? n->GetComponent<CorvaleLevelItemComponent>() : nullptr;
}

void CorvaleLevelItemComponent::Init(const LevelConfig* config, int idx) {
  index_ = idx;
  if (config)
    levelConfig = *config;
  else
    levelConfig.reset();
  Refresh();
}

bool CorvaleLevelItemComponent::IsLocked() const {
  // A player at level 5 finds level 5 open and level 6 locked; an item without a level counts as
  // locked.
  return !levelConfig || PlayerMan::Instance()->GetLevel() < levelConfig->id;
}

// Both faces are switched off before one is chosen, so a reused item does not show the two
// together. A locked item returns before BuildPreview and so costs no board.
void CorvaleLevelItemComponent::Refresh() {
  if (!levelConfig) {
    node()->SetActive(false);
    return;
  }
  node()->SetActive(true);
  ndLock->SetActive(false);
  ndUnLock->SetActive(false);
  std::string text = "LV" + std::to_string(levelConfig->id);
  lblLevel->text = text;
  lblLevel2->text = text;
  if (IsLocked()) {
    ndLock->SetActive(true);
    return;
  }
  ndUnLock->SetActive(true);
  BuildPreview();
  ndSkippedLevel->SetActive(PlayerMan::Instance()->IsSkippedLevel(levelConfig->id));
}

void CorvaleLevelItemComponent::BuildPreview() { BuildPreview(ndLevel, *levelConfig, kBoardRoom); }

// The parameters and the local pointer take the names of members, so this overload works on what
// it is given, not on the item's own level.
void CorvaleLevelItemComponent::BuildPreview(Node* ndLevel, const LevelConfig& config, Vec2 room) {
  const LevelConfig* levelConfig = &config;
  Engine& e = Engine::Get();
  while (ndLevel->ChildCount() > 0) e.Destroy(ndLevel->ChildAt(ndLevel->ChildCount() - 1));
  // The floor goes in first so that the elements draw over it.
  Node* floor = ui::Rect(ndLevel, "floor", ui::kCenter, {0, 0}, {0, 0});
  LevelsMan* levels = LevelsMan::Instance();
  // Must come before gridSize and GetBrickPos are read, since they describe the board laid out
  // here.
  Node* board = levels->CreateLevel(*levelConfig, kPreviewHeight, ndLevel);
  const Vec2 cell = levels->gridSize;
  // Only the part of the board the level uses is shown, as large as the button allows.
  const CellBox used = UsedCells(*levelConfig);
  for (int y = used.y0; y <= used.y1; ++y)
    for (int x = used.x0; x <= used.x1; ++x) {
      // Under each cell's elements, as the preview places them.
      Vec2 p = levels->GetBrickPos(x, y);
      // The tiles are 1.5 larger than a cell, so neighbours overlap and leave no seams.
      UIImage* tile = ui::Image(floor, "cell", kSquareUI, (x + y) % 2 ? "cell_dark" : "cell_light", ui::kCenter, p,
                                {cell.x + 1.5f, cell.y + 1.5f});
      tile->raycastTarget = false;
    }
  const Vec2 low = levels->GetBrickPos(used.x0, used.y0), high = levels->GetBrickPos(used.x1, used.y1);
  const Vec3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, 0};
  // Moving floor and board by the same offset brings the middle of the used cells to ndLevel's
  // origin and keeps the elements on their tiles.
  floor->localPosition = {-centre.x, -centre.y, 0};
  if (board) board->localPosition = floor->localPosition;
  const Vec2 size{(used.x1 - used.x0 + 1) * cell.x, (used.y1 - used.y0 + 1) * cell.y};
  // The tighter side decides: 5 by 3 cells of 50 in a room of 300 by 200 give min(200/150,
  // 300/250) = 1.2. The lower bound of 1 guards against dividing by a zero size.
  float scale = std::min(room.y / std::max(1.0f, size.y), room.x / std::max(1.0f, size.x));
  ndLevel->localScale = {scale, scale, 1};
}

void CorvaleLevelItemComponent::LevelClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (!levelConfig || IsLocked()) return;
  // Stored before the load, so the game scene can find the chosen level.
  GameMan::Instance()->currentLevel = levelConfig->id;
  Engine::Get().LoadScene("GameScene");
}

/*
 * Builds the level button and switches it between its locked and open faces. RegisterTemplate
 * hands the builder to Resources, Create makes a button from it, and Init gives the button a level
 * and calls Refresh, which picks the face. The same button can be given another level at any time,
 * so Refresh sets all that depends on the level. IsLocked decides both the face and whether a tap
 * starts the game.
 */
#include "home/CorvaleLevelSceneItem.h"

#include <algorithm>
#include <string>

#include "board/LevelPreview.h"
#include "config/GamePrefix.h"
#include "flow/GameMan.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"

namespace {
using namespace rt;

const Color kInk = Color::Rgb(255, 255, 255);

UIText* Caption(Node* parent, const std::string& name, float size, Vec2 anchor, Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, "", size, kInk, anchor, pos, box);
  t->bold = true;
  t->outlineColor = Color::Rgb(0, 0, 0, 110);
  t->outlineWidth = 2;
  return t;
}

Node* BuildLevelItem(Node* parent) {
  using Item = CorvaleLevelItemComponent;
  UIImage* face =
      ui::Sliced(parent, "LevelItem", kUIAtlas, "panel", ui::kCenter, {0, 0}, {Item::kWidth, Item::kHeight});
  Node* root = face->node();
  auto* item = root->AddComponent<Item>();
  auto* button = root->AddComponent<UIButton>();
  button->pressedScale = 0.96f;
  button->onClick = [item] { item->LevelClicked(); };

  // Open: a strip with the level number and the skipped mark over the board.
  item->ndUnLock = ui::Fill(root, "ndUnLock");
  // The room's centre is 12 + 204 / 2 = 114 above the bottom edge, so the board spans 12 to 216 of
  // the 270 units of height and leaves the top 54 to the label strip.
  item->ndLevel = ui::Rect(item->ndUnLock, "ndLevel", ui::kBottom, {0, 12 + Item::kBoardRoom.y / 2}, Item::kBoardRoom);
  UIImage* tab = ui::Sliced(item->ndUnLock, "tabLevel", kUIAtlas, "btn_green", ui::kTopLeft, {66, -28}, {112, 44});
  tab->raycastTarget = false;
  item->lblLevel = Caption(tab->node(), "lblLevel", 26, ui::kCenter, {0, 2}, {100, 36});
  UIImage* skipped =
      ui::Sliced(item->ndUnLock, "ndSkippedLevel", kUIAtlas, "btn_orange", ui::kTopRight, {-80, -28}, {140, 44});
  skipped->raycastTarget = false;
  item->ndSkippedLevel = skipped->node();
  UIImage* skipIcon = ui::Image(skipped->node(), "icon", kUIAtlas, "icon_next", ui::kLeft, {24, 1}, {26, 26});
  skipIcon->raycastTarget = false;
  UIText* skippedText = Caption(skipped->node(), "lblSkipped", 22, ui::kRight, {-48, 2}, {88, 32});
  skippedText->text = "Skipped";

  // Locked: darker face, a padlock, the number under it.
  UIImage* lockFace =
      ui::Sliced(root, "ndLock", kUIAtlas, "panel_dark", ui::kCenter, {0, 0}, {Item::kWidth, Item::kHeight});
  // The lock face covers the whole button but takes no raycasts, so taps still reach the root's
  // button, and LevelClicked turns them down.
  lockFace->raycastTarget = false;
  lockFace->color.a = 0.9f;
  item->ndLock = lockFace->node();
  UIImage* padlock = ui::Image(item->ndLock, "lock", kUIAtlas, "lock", ui::kCenter, {0, 24}, {104, 104});
  padlock->raycastTarget = false;
  item->lblLevel2 = Caption(item->ndLock, "lblLevel2", 34, ui::kCenter, {0, -70}, {200, 50});
  return root;
}
}  // namespace

// Can be called repeatedly: the template is registered just once. Create relies on this and calls
// it each time.
void CorvaleLevelItemComponent::RegisterTemplate() {
  if (!Resources::HasTemplate(kTemplatePath)) Resources::RegisterTemplate(kTemplatePath, BuildLevelItem);
}

CorvaleLevelItemComponent* CorvaleLevelItemComponent::Create(Node* parent) {
  RegisterTemplate();
  Node* n = Resources::Instantiate(kTemplatePath, parent);
  return n ? n->GetComponent<CorvaleLevelItemComponent>() : nullptr;
}

// Keeps a copy of the level, so the button does not depend on the caller's list staying in place.
// Null empties the button, and Refresh then hides it.
void CorvaleLevelItemComponent::Init(const LevelConfig* config, int idx) {
  index_ = idx;
  if (config)
    levelConfig = *config;
  else
    levelConfig.reset();
  Refresh();
}

bool CorvaleLevelItemComponent::IsLocked() const {
  // The progress level itself is open: at progress 12, level 12 can be played and level 13 is
  // locked. A button without a level counts as locked.
  return !levelConfig || PlayerMan::Instance()->GetLevel() < levelConfig->id;
}

void CorvaleLevelItemComponent::Refresh() {
  if (!levelConfig) {
    node()->SetActive(false);
    return;
  }
  node()->SetActive(true);
  // Both faces go off first, so a button that is reused for another level cannot keep the old one.
  // The board miniature is built for open levels only; locked ones return before it.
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

void CorvaleLevelItemComponent::BuildPreview(Node* holder, const LevelConfig& config, Vec2 room) {
  BuildLevelPreview(holder, config, kPreviewHeight, room);
}

void CorvaleLevelItemComponent::LevelClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (!levelConfig || IsLocked()) return;
  // The id is stored before the scene load is requested, so it is in place however soon the game
  // scene starts.
  GameMan::Instance()->currentLevel = levelConfig->id;
  Engine::Get().LoadScene("GameScene");
}

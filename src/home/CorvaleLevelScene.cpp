/*
 * Runs the paged form of the level list with a fixed set of eight buttons that are refilled for
 * each page instead of being made anew. BuildScene lays out the nodes and ties the arrows to the
 * component, Start loads the levels and creates the buttons, and ReloadPage then carries out each
 * page change. Arrows, swipes and the wheel all end in LeftClicked or RightClicked, which hold the
 * range checks. currentPageIndex and pageCount are the shared state, and the arrows' interactable
 * flags follow from them.
 */
#include "home/CorvaleLevelScene.h"

#include <algorithm>
#include <cmath>

#include "board/LevelsMan.h"
#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "home/CorvaleLevelSceneItem.h"
#include "home/LevelList.h"
#include "home/StartScene.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/UIBuild.h"
#include "runtime/UITransform.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/Utils.h"

namespace {
using namespace rt;

const Color kBackground = Color::Rgb(126, 196, 104);
}  // namespace

void CorvaleLevelScene::BuildScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  // The page catches swipes between and around its buttons, so the controller sits on it.
  UIImage* page = ui::Solid(canvas, "levelPage", Color{0, 0, 0, 0}, ui::kCenter, {0, -55}, {720, 1130});
  auto* scene = page->node()->AddComponent<CorvaleLevelScene>();
  scene->levelPage = page->node();

  // The bar turns the pages: back, then the arrows around the title and page number.
  scene->ndLeftTop = level_list::BuildTopBar(
      canvas, "", [scene] { scene->BackClicked(); }, nullptr);
  Node* bar = scene->ndLeftTop->parent();
  // Both arrows use the same back icon; a negative x scale mirrors it for the right one. The icon
  // takes no raycasts, which leaves presses to the button under it.
  auto arrow = [&](const char* name, float x, bool mirrored, std::function<void()> onClick) {
    UIButton* b = ui::Button(bar, name, kUIAtlas, "btn_blue", "", ui::kCenter, {x, 2}, {104, 84}, std::move(onClick));
    UIImage* icon = ui::Image(b->node(), "icon", kUIAtlas, "icon_back", ui::kCenter, {0, 2}, {48, 48});
    icon->raycastTarget = false;
    if (mirrored) icon->node()->localScale = {-1, 1, 1};
    return b;
  };
  scene->leftButton = arrow("LeftClicked", -150, false, [scene] { scene->LeftClicked(); });
  scene->rightButton = arrow("RightClicked", 150, true, [scene] { scene->RightClicked(); });
  UIText* title = ui::Text(bar, "lblLevels", "Levels", 34, Color::Rgb(255, 255, 255), ui::kCenter, {0, 22}, {180, 44});
  title->bold = true;
  title->outlineColor = Color::Rgb(0, 0, 0, 110);
  title->outlineWidth = 3;
  scene->lblPage = ui::Text(bar, "lblPage", "1 / 1", 30, Color::Rgb(255, 255, 255), ui::kCenter, {0, -22}, {180, 40});
  scene->lblPage->bold = true;
  scene->lblPage->outlineColor = Color::Rgb(0, 0, 0, 110);
  scene->lblPage->outlineWidth = 2;
}

// Rounds up, so a partly filled last page counts: 16 levels give 2 pages, 17 give (17 + 7) / 8 =
// 3, and none give 0.
int CorvaleLevelScene::PageCountFor(int levelCount) { return (levelCount + PageSkinCount - 1) / PageSkinCount; }

// Level 8 still opens page 0 and level 9 opens page 1. Level 0 would come out as -1 and is clamped
// to 0. The inner max keeps the upper bound from falling below the lower one when there are no
// pages, which std::clamp requires.
int CorvaleLevelScene::OpeningPage(int progressLevel, int pages) {
  int page = (progressLevel + PageSkinCount - 1) / PageSkinCount - 1;
  return std::clamp(page, 0, std::max(0, pages - 1));
}

void CorvaleLevelScene::Start() {
  if (Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  LevelsMan::Instance()->Init();
  PlayerMan* pm = PlayerMan::Instance();
  levelConfigs = ConfigMan::Instance()->GetFullLevelConfigs(pm->GetGroup(ABTestType::Level));
  pageCount = PageCountFor(static_cast<int>(levelConfigs.size()));
  levelPageWidth = levelPage->GetComponent<RectTransform>()->sizeDelta.x;

  levelItems.clear();
  // Buttons are stored row by row, and ReloadPage relies on that order to fill them left to right,
  // then down. At a page width of 720 the columns are centred at -180 and 180, the rows at 420,
  // 140, -140 and -420.
  for (int i = 0; i < ROW_COUNT; ++i)
    for (int j = 0; j < COL_COUNT; ++j) {
      CorvaleLevelItemComponent* item = CorvaleLevelItemComponent::Create(levelPage);
      item->node()->localPosition = {levelPageWidth / 2 * (j - 0.5f), (1.5f - i) * 280, 0};
      item->node()->localScale = {1, 1, 1};
      levelItems.push_back(item);
    }
  ReloadPage(OpeningPage(pm->GetLevel(), pageCount));
  AnalyseManager::Instance()->SetTrackValue("Scene", level_list::kSceneName);
}

// Button k shows list entry page * 8 + k. With 17 levels, page 2 starts at entry 16, so the first
// button is filled and the other seven get null and hide. An empty list reads "1 / 1" with both
// arrows off.
void CorvaleLevelScene::ReloadPage(int page) {
  currentPageIndex = page;
  leftButton->interactable = page != 0;
  rightButton->interactable = page < pageCount - 1;
  for (int k = 0; k < static_cast<int>(levelItems.size()); ++k) {
    int index = page * PageSkinCount + k;
    bool has = index >= 0 && index < static_cast<int>(levelConfigs.size());
    levelItems[k]->Init(has ? &levelConfigs[index] : nullptr, index);
  }
  lblPage->text = std::to_string(page + 1) + " / " + std::to_string(std::max(1, pageCount));
}

void CorvaleLevelScene::LeftClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (currentPageIndex <= 0) return;
  // Both arrows go off until ReloadPage sets them again for the new page.
  leftButton->interactable = false;
  rightButton->interactable = false;
  ReloadPage(currentPageIndex - 1);
}

void CorvaleLevelScene::RightClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (currentPageIndex >= pageCount - 1) return;
  leftButton->interactable = false;
  rightButton->interactable = false;
  ReloadPage(currentPageIndex + 1);
}

void CorvaleLevelScene::BackClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  Engine::Get().LoadScene(StartScene::kSceneName);
}

void CorvaleLevelScene::OnBeginDrag(Vec2 screen) { dragStart_ = screen; }

void CorvaleLevelScene::OnEndDrag(Vec2 screen) {
  // Converts screen pixels to canvas units, so the swipe threshold does not depend on the
  // resolution. Dragging right goes back a page, dragging left goes on; dx has one sign, so a drag
  // turns one page at most.
  float dx = (screen.x - dragStart_.x) * UILayout::CanvasScale();
  if (dx > kSwipeDistance && leftButton->IsInteractable()) LeftClicked();
  if (dx < -kSwipeDistance && rightButton->IsInteractable()) RightClicked();
}

bool CorvaleLevelScene::OnWheel(Vec2, Vec2 notches) {
  // Fractions of a notch add up until they reach a whole one: three moves of 0.4 make 1.2 and turn
  // one page. The sum then restarts at 0, so a single jump of 3 notches also turns just one page,
  // and moves in opposite directions cancel out.
  wheelNotches_ += notches.x - notches.y;
  if (std::fabs(wheelNotches_) < 1) return true;
  const bool next = wheelNotches_ > 0;
  wheelNotches_ = 0;
  UIButton* arrow = next ? rightButton : leftButton;
  if (arrow && arrow->IsInteractable()) next ? RightClicked() : LeftClicked();
  return true;
}

void CorvaleLevelScene::OnDestroy() {
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->ClearAll();
}

/*
 * Shows all levels in one scrolling grid, and decides whether the level list opens in this form or
 * in pages. RegisterScene ties both forms to one scene name, so the code that opens the list need
 * not know which is in use. For the grid, BuildScrollingList sets up the list and its callbacks;
 * Start then loads the levels, fills the grid and scrolls near the player's progress. The binder
 * reads levelConfigs whenever a cell is bound, so the vector must stay as long as the grid.
 */
#include "home/LevelScene.h"

#include <algorithm>

#include "config/ConfigMan.h"
#include "home/CorvaleLevelScene.h"
#include "home/CorvaleLevelSceneItem.h"
#include "home/LevelList.h"
#include "home/StartScene.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "runtime/UIRecycleList.h"
#include "runtime/UIScrollView.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/Utils.h"

namespace {
using namespace rt;

const Color kBackground = Color::Rgb(126, 196, 104);

void BuildScrollingList() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = e.CreateNode("LevelScene")->AddComponent<LevelScene>();

  // The grid fills the screen under the bar.
  Node* view = ui::Fill(canvas, "listView");
  // The view is made 120 units shorter than the canvas and moved down by half of that, so its top
  // edge meets the bar while its bottom edge stays at the canvas's.
  view->GetComponent<RectTransform>()->sizeDelta = {0, -level_list::kTopBarHeight};
  view->localPosition = {0, -level_list::kTopBarHeight / 2, 0};
  auto* list = view->AddComponent<UIRecycleList>();
  list->columns = LevelScene::kColumns;
  list->itemSize = {CorvaleLevelItemComponent::kWidth, CorvaleLevelItemComponent::kHeight};
  list->spacing = {24, 24};
  list->padding.top = 24;
  list->padding.bottom = 40;
  list->builder = [](Node* parent) { return CorvaleLevelItemComponent::Create(parent)->node(); };
  list->binder = [scene](Node* cell, int index) {
    auto* item = cell->GetComponent<CorvaleLevelItemComponent>();
    if (index >= 0 && index < static_cast<int>(scene->levelConfigs.size()))
      item->Init(&scene->levelConfigs[index], index);
  };
  scene->listView = list;

  scene->ndLeftTop = level_list::BuildTopBar(
      canvas, "Levels", [scene] { scene->OnBackClicked(); }, [scene] { scene->OnSetting(); });
}

void BuildLevelList() {
  // The key is read each time the scene is built, so a changed setting takes effect the next time
  // the list opens. Without a stored value the scrolling grid is used.
  if (Storage::GetInt(LevelScene::kPagedListKey, 0) == 1)
    CorvaleLevelScene::BuildScene();
  else
    BuildScrollingList();
}
}  // namespace

void LevelScene::RegisterScene() {
  CorvaleLevelItemComponent::RegisterTemplate();
  Engine::Get().RegisterScene(kSceneName, BuildLevelList);
}

// Progress 12 gives index 7; progress 5 or lower gives the first item.
int LevelScene::FirstShownIndex(int progressLevel) { return std::max(0, progressLevel - 5); }

void LevelScene::Start() {
  if (Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  levelConfigs = ConfigMan::Instance()->GetLevelConfigs("a");
  // The count and the refresh come before ScrollToStart, which works from itemCount and the
  // laid-out content.
  listView->itemCount = static_cast<int>(levelConfigs.size());
  listView->Refresh();
  ScrollToStart(FirstShownIndex(PlayerMan::Instance()->GetLevel()));
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
}

void LevelScene::ScrollToStart(int index) {
  if (listView->itemCount <= 0) return;
  // An index past the end goes to the last item: 55 in a list of 40 becomes 39. The empty list has
  // already returned, as the clamp would have no valid range.
  index = std::clamp(index, 0, listView->itemCount - 1);
  UIScrollView* scroll = listView->scrollView();
  Rect v = scroll->viewRect(), c = scroll->contentRect();
  // The top edge of the item's row with the top padding added, in the same coordinates as the
  // view. The scroll distance is what separates it from the view's top: a view top of 500 and a
  // rowTop of 200 scroll by 300.
  float rowTop = c.y + c.h + listView->ItemCenter(index).y + listView->itemSize.y / 2 + listView->padding.top;
  scroll->ScrollBy({0, (v.y + v.h) - rowTop});
}

void LevelScene::OnDestroy() {
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->ClearAll();
}

void LevelScene::OnSetting() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  StartScene::OpenSettings();
}

void LevelScene::OnBackClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  Engine::Get().LoadScene(StartScene::kSceneName);
}

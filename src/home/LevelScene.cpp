#include "home/LevelScene.h"

#include <algorithm>

#include "config/ConfigMan.h"
#include "home/CorvaleLevelScene.h"
#include "home/CorvaleLevelSceneItem.h"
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

constexpr const char* kUI = "Corvale/UI";
const Color kBackground = Color::Rgb(126, 196, 104);
constexpr float kTopBarHeight = 120;

void BuildScrollingList() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = e.CreateNode("LevelScene")->AddComponent<LevelScene>();

  // The grid fills the screen under the bar.
  Node* view = ui::Fill(canvas, "listView");
  view->GetComponent<RectTransform>()->sizeDelta = {0, -kTopBarHeight};
  view->localPosition = {0, -kTopBarHeight / 2, 0};
  auto* list = view->AddComponent<UIRecycleList>();
  list->columns = LevelScene::kColumns;
  list->itemSize = {CorvaleLevelItemComponent::kWidth, CorvaleLevelItemComponent::kHeight};
  list->spacing = {24, 24};
  list->padding.top = 24;
  list->padding.bottom = 40;
  list->builder = [](Node* parent) { return CorvaleLevelItemComponent::Create(parent)->node(); };
  list->binder = [scene](Node* cell, int index) {
    auto* item = cell->GetComponent<CorvaleLevelItemComponent>();
    if (index >= 0 && index < static_cast<int>(scene->levelConfigs.size())) item->Init(&scene->levelConfigs[index], index);
  };
  scene->listView = list;

  scene->ndLeftTop = LevelScene::BuildTopBar(canvas, "Levels", [scene] { scene->OnBackClicked(); },
                                             [scene] { scene->OnSetting(); });
}

void BuildLevelList() {
  if (Storage::GetInt(LevelScene::kPagedListKey, 0) == 1)
    CorvaleLevelScene::BuildScene();
  else
    BuildScrollingList();
}
}  // namespace

Node* LevelScene::BuildTopBar(Node* canvas, const std::string& title, std::function<void()> onBack,
                              std::function<void()> onSetting) {
  UIImage* bar = ui::Image(canvas, "top_bar", kUI, "top_bar", ui::kTop, {0, -kTopBarHeight / 2}, {720, kTopBarHeight});
  bar->raycastTarget = true;
  Node* leftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(leftTop, "OnBackClicked", kUI, "icon_back", ui::kLeft, {56, 2}, {84, 84}, std::move(onBack));
  if (!title.empty()) {
    UIText* t = ui::Text(bar->node(), "lblTitle", title, 46, Color::Rgb(255, 255, 255), ui::kCenter, {0, 4}, {360, 70});
    t->bold = true;
    t->outlineColor = Color::Rgb(0, 0, 0, 110);
    t->outlineWidth = 3;
  }
  if (onSetting)
    ui::IconButton(bar->node(), "OnSetting", kUI, "icon_settings", ui::kRight, {-62, 2}, {84, 84},
                   std::move(onSetting));
  return leftTop;
}

void LevelScene::RegisterScene() {
  CorvaleLevelItemComponent::RegisterTemplate();
  Engine::Get().RegisterScene(kSceneName, BuildLevelList);
}

int LevelScene::FirstShownIndex(int progressLevel) { return std::max(0, progressLevel - 5); }

void LevelScene::Start() {
  if (Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  levelConfigs = ConfigMan::Instance()->GetLevelConfigs("a");
  listView->itemCount = static_cast<int>(levelConfigs.size());
  listView->Refresh();
  ScrollToStart(FirstShownIndex(PlayerMan::Instance()->GetLevel()));
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
}

void LevelScene::ScrollToStart(int index) {
  if (listView->itemCount <= 0) return;
  index = std::clamp(index, 0, listView->itemCount - 1);
  UIScrollView* scroll = listView->scrollView();
  Rect v = scroll->viewRect(), c = scroll->contentRect();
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

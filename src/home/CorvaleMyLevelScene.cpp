/*
 * Shows the player's own levels in a grid, first from the cache and then from a fresh fetch.
 * BuildMyLevels creates the views and the component, Start puts them in the loading state, and
 * ForceRefreshLevels asks for the list. Both the cached and the fetched list go through
 * ShowLevels, which fills levelConfigs, the vector the grid's binder reads. Removing a level runs
 * the fetch again. Instance marks the open screen, so late answers can tell whether they still
 * concern it.
 */
#include "home/CorvaleMyLevelScene.h"

#include "flow/ChallengeViews.h"
#include "flow/LevelMan.h"
#include "home/CorvaleEditorLevelItem.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/UIBuild.h"
#include "runtime/UIRecycleList.h"
#include "runtime/UIScrollView.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/Utils.h"

namespace {
using namespace rt;
using namespace challenge;

void BuildMyLevels() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = e.CreateNode("MyLevelScene")->AddComponent<CorvaleMyLevelScene>();

  UIImage* bar = TopBar(canvas, Localization::Get("challenge_my_levels"));
  scene->ndLeftTopUI = ui::Rect(bar->node(), "ndLeftTopUI", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(scene->ndLeftTopUI, "BackClicked", kUIAtlas, "icon_back", ui::kLeft, {56, 2}, {84, 84},
                 [scene] { scene->BackClicked(); });

  scene->listView = LevelGrid(
      canvas, kBarHeight, kCreateRoom, CorvaleMyLevelScene::kColumns,
      {CorvaleEditorLevelItemComponent::kWidth, CorvaleEditorLevelItemComponent::kHeight},
      [](Node* parent) { return CorvaleEditorLevelItemComponent::Create(parent)->node(); },
      [scene](Node* cell, int index) {
        auto* item = cell->GetComponent<CorvaleEditorLevelItemComponent>();
        // An index outside the list leaves the cell as it was, which keeps the pointer into
        // levelConfigs valid.
        if (index >= 0 && index < static_cast<int>(scene->levelConfigs.size()))
          item->Init(&scene->levelConfigs[index], index, LevelType::MyLevel);
        // Looks the screen up through Instance instead of capturing it: a removal that completes
        // after the screen has closed then does nothing.
        item->onRemoved = [] {
          if (CorvaleMyLevelScene::Instance) CorvaleMyLevelScene::Instance->ForceRefreshLevels();
        };
      });

  Node* area = StateArea(canvas, kBarHeight, kCreateRoom);
  scene->ndLoading = LoadingView(area);
  scene->ndNoLevel = StateNote(area, "ndNoLevel", "icon_user", Localization::Get("my_levels_empty"));
  scene->ndNoLevel->GetComponent<RectTransform>()->sizeDelta.y = 520;
  home::WideButton(scene->ndNoLevel, "CreateLevelClicked", "btn_orange", "icon_create",
                   Localization::Get("challenge_create"), {0, -170}, {420, 104}, 36, 240,
                   [scene] { scene->CreateLevelClicked(); });
  // The text above the button.
  if (Node* info = scene->ndNoLevel->Find("lblInfo")) info->localPosition.y += 130;

  // The button's parent is kept, so showing and hiding act on the button together with the node
  // that holds it.
  UIButton* side = CreateButton(canvas, "CreateLevelClicked", [scene] { scene->CreateLevelClicked(); });
  scene->ndSideCreate = side->node()->parent();
}
}  // namespace

void CorvaleMyLevelScene::RegisterScene() {
  CorvaleEditorLevelItemComponent::RegisterTemplate();
  Engine::Get().RegisterScene(kSceneName, BuildMyLevels);
}

void CorvaleMyLevelScene::Start() {
  Instance = this;
  if (Utils::IsNotchScreen()) ndLeftTopUI->localPosition.x += Utils::kNotchOffset;
  ndNoLevel->SetActive(false);
  listView->node()->SetActive(false);
  ndSideCreate->SetActive(false);
  ndLoading->SetActive(true);
  const std::vector<ServerLevelConfig>* cached = LevelMan::Instance()->GetMyLevelConfigs();
  // An empty cached list is treated like none: the loading view stays up and the empty note waits
  // for the fetch. A cached list stays visible during the fetch, but its create button does not,
  // since ForceRefreshLevels hides it again.
  if (cached && !cached->empty()) ShowLevels(*cached);
  ForceRefreshLevels();
  LevelMan::Instance()->EndEditLevel();
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
}

void CorvaleMyLevelScene::OnDestroy() {
  // Cleared only if it still points here, so a newer screen that has already registered itself
  // keeps its place.
  if (Instance == this) Instance = nullptr;
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->StopAllEffects();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
}

void CorvaleMyLevelScene::ForceRefreshLevels() {
  ndNoLevel->SetActive(false);
  ndSideCreate->SetActive(false);
  ndLoading->SetActive(true);
  // The reply can come after this screen is gone, so the callback holds a node reference, not
  // this. It goes on only if the node still exists and its component is the open screen.
  NodeRef self = node()->Ref();
  LevelMan::Instance()->FetchMyLevels([self](bool ok, const std::vector<ServerLevelConfig>* list) {
    Node* n = self.Get();
    auto* scene = n ? n->GetComponent<CorvaleMyLevelScene>() : nullptr;
    if (!scene || Instance != scene) return;
    if (ok && list) {
      scene->ShowLevels(*list);
    } else {
      // After a failed fetch a list already on screen stays. Without one, the empty note appears,
      // which at least offers its create button.
      if (!scene->listView->node()->activeSelf()) scene->ndNoLevel->SetActive(true);
      // A list that stays shown keeps its create button.
      if (scene->listView->node()->activeSelf()) scene->ndSideCreate->SetActive(true);
    }
    scene->ndLoading->SetActive(false);
  });
}

// Takes a copy, because the grid binds cells from levelConfigs long after the caller's list may
// have changed. The copy and itemCount must be set before Refresh. The empty branch does not touch
// ndSideCreate: it is already off whenever this is called.
void CorvaleMyLevelScene::ShowLevels(const std::vector<ServerLevelConfig>& list) {
  levelConfigs = list;
  if (levelConfigs.empty()) {
    listView->node()->SetActive(false);
    ndNoLevel->SetActive(true);
    return;
  }
  listView->node()->SetActive(true);
  ndSideCreate->SetActive(true);
  ndNoLevel->SetActive(false);
  listView->itemCount = static_cast<int>(levelConfigs.size());
  // The scroll position is set for the first non-empty list only, so a refresh after a removal
  // does not send the player back to the start.
  if (!inited) {
    inited = true;
    listView->scrollView()->SetVerticalNormalizedPosition(1);
  }
  listView->Refresh();
}

void CorvaleMyLevelScene::BackClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  Engine::Get().LoadScene("EditorLevelScene");
}

void CorvaleMyLevelScene::CreateLevelClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  Engine::Get().LoadScene("WormEditorScene");
}

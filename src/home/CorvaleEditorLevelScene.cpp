/*
 * Runs the challenge lobby: a strip of tabs, a grid of level cards, and loading, no-network and
 * no-levels views in the same area. BuildLobby creates the widgets, and Start picks the tab used
 * last. A tab press flips toggles, whose change handler calls LoadDataAndRefreshList; that shows
 * cached levels, fetches new ones or both, and RefreshGridView puts the result on screen. Replies
 * arrive later, so each is checked against the living scene and the tab chosen by then.
 */
#include "home/CorvaleEditorLevelScene.h"

#include <string>

#include "flow/ChallengeViews.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "home/CorvaleEditorLevelItem.h"
#include "home/StartScene.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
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

constexpr float kTabWidth = 168;
constexpr float kTabGap = 6;
constexpr float kTabsHeight = 92;

const Color kOnLabel{0, 0, 0, 1};
const Color kOffLabel{1, 1, 1, 1};

void BuildTabs(CorvaleEditorLevelScene* scene, Node* canvas) {
  Node* strip = ui::Rect(canvas, "ndTabs", ui::kTop, {0, -(kBarHeight + kTabsHeight / 2)}, {720, kTabsHeight});
  auto* scroll = strip->AddComponent<UIScrollView>();
  scroll->horizontal = true;
  scroll->vertical = false;
  // One gap before each tab and one after the last. Four types, for example, would give 4 * 174 +
  // 6 = 702.
  const float width = kPublicLevelTypes.size() * (kTabWidth + kTabGap) + kTabGap;
  Node* content = ui::Rect(strip, "Content", ui::kLeft, {width / 2, 0}, {width, kTabsHeight});
  scroll->content = content;
  for (size_t i = 0; i < kPublicLevelTypes.size(); ++i) {
    const LevelType type = kPublicLevelTypes[i];
    // Tab centres measured from the content's left edge: 6 + 84 = 90 for the first, 264 for the
    // second, then 174 further each time.
    const float x = kTabGap + i * (kTabWidth + kTabGap) + kTabWidth / 2;
    UIButton* button = ui::Button(content, std::string("tab") + LevelTypeName(type), kUIAtlas, "tab_off", "", ui::kLeft,
                                  {x, -4}, {kTabWidth, 76}, nullptr);
    button->pressedScale = 0.97f;
    auto* tab = button->node()->AddComponent<LevelTypeComponent>();
    tab->type = type;
    // The highlighted face lies over the plain one and is the toggle's graphic, so the toggle
    // decides whether it is seen.
    UIImage* on = ui::Sliced(button->node(), "ndOn", kUIAtlas, "tab_on", ui::kCenter, {0, 0}, {kTabWidth, 76});
    on->raycastTarget = false;
    tab->lblText =
        Bold(button->node(), "lblText", Localization::Get(std::string("challenge_tab_") + LevelTypeName(type)), 26,
             kOffLabel, ui::kCenter, {0, 2}, {kTabWidth - 16, 40});
    // The toggle has no size of its own: presses go to the button, and TabClicked changes the
    // toggle from code.
    Node* toggleNode = ui::Rect(button->node(), "toggle", ui::kCenter, {0, 0}, {0, 0});
    tab->toggle = toggleNode->AddComponent<UIToggle>();
    tab->toggle->graphic = on->node();
    tab->toggle->onValueChanged = [scene, tab](bool) { scene->OnToggleValueChanged(tab); };
    button->onClick = [scene, tab] { scene->TabClicked(tab); };
    scene->toggles.push_back(tab);
  }
  // As laid out: the first tab on, the rest off.
  for (LevelTypeComponent* t : scene->toggles) {
    // Passing false keeps OnToggleValueChanged out, so the label colours are set by hand below.
    // The handler would start a load here, while the list and the state views are still null.
    t->toggle->SetIsOn(t == scene->toggles.front(), false);
    t->lblText->color = t->toggle->isOn ? kOnLabel : kOffLabel;
    t->lblText->outlineWidth = t->toggle->isOn ? 0 : 2;
  }
}

void BuildLobby() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = e.CreateNode("EditorLevelScene")->AddComponent<CorvaleEditorLevelScene>();

  UIImage* bar = TopBar(canvas, Localization::Get("challenge_title"));
  scene->ndLeftTopUI = ui::Rect(bar->node(), "ndLeftTopUI", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(scene->ndLeftTopUI, "BackClicked", kUIAtlas, "icon_back", ui::kLeft, {56, 2}, {84, 84},
                 [scene] { scene->BackClicked(); });
  scene->ndRightTopUI = ui::Rect(bar->node(), "ndRightTopUI", ui::kRight, {-120, 0}, {240, 100});
  ui::IconButton(scene->ndRightTopUI, "RefreshClicked", kUIAtlas, "icon_refresh", ui::kRight, {-160, 2}, {84, 84},
                 [scene] { scene->RefreshClicked(); });
  ui::IconButton(scene->ndRightTopUI, "MyLevelClicked", kUIAtlas, "icon_user", ui::kRight, {-62, 2}, {84, 84},
                 [scene] { scene->MyLevelClicked(); });

  BuildTabs(scene, canvas);

  const float top = kBarHeight + kTabsHeight;
  scene->listView = LevelGrid(
      canvas, top, kCreateRoom, CorvaleEditorLevelScene::kColumns,
      {CorvaleEditorLevelItemComponent::kWidth, CorvaleEditorLevelItemComponent::kHeight},
      [](Node* parent) { return CorvaleEditorLevelItemComponent::Create(parent)->node(); },
      [scene](Node* cell, int index) {
        auto* item = cell->GetComponent<CorvaleEditorLevelItemComponent>();
        // The grid may ask for an index outside the current list; the cell is then left as it is.
        // The pointer passed to Init is only borrowed, as the card copies the level.
        if (index >= 0 && index < static_cast<int>(scene->levelConfigs.size()))
          item->Init(&scene->levelConfigs[index], index, scene->currentLevelType);
      });

  // Begins at the same top as the grid and leaves the same room for the create button, so a note
  // or the loading view appears where the cards would be.
  Node* area = StateArea(canvas, top, kCreateRoom);
  scene->ndLoading = LoadingView(area);
  scene->ndNoNetwork = StateNote(area, "ndNoNetwork", "icon_refresh", Localization::Get("challenge_no_network"));
  scene->ndNoLevels = StateNote(area, "ndNoLevels", "icon_create", Localization::Get("challenge_no_levels"));

  CreateButton(canvas, "CreateLevelClicked", [scene] { scene->CreateLevelClicked(); });
}

std::string TypeText(LevelType type) { return std::string(LevelTypeName(type)); }
}  // namespace

void CorvaleEditorLevelScene::RegisterScene() {
  // Registered ahead of the scene so the template is there when the grid first creates cards.
  CorvaleEditorLevelItemComponent::RegisterTemplate();
  Engine::Get().RegisterScene(kSceneName, BuildLobby);
}

// True also for an older list still on screen. Failed loads check it so that the no-network note
// does not appear over cards the player can still use.
bool CorvaleEditorLevelScene::ListShown() const { return listView->node()->activeSelf(); }

void CorvaleEditorLevelScene::Start() {
  stayed = true;
  if (Utils::IsNotchScreen()) {
    // Both groups move inwards: the left one to the right, the right one to the left.
    ndLeftTopUI->localPosition.x += Utils::kNotchOffset;
    ndRightTopUI->localPosition.x -= Utils::kNotchOffset;
  }
  for (Node* n : {ndLoading, ndNoNetwork, ndNoLevels}) n->SetActive(false);
  listView->node()->SetActive(false);
  currentLevelType = GameMan::Instance()->lastLevelType;
  // While this is false, choosing the tab makes no sound, sends no event and is content with
  // cached levels. It turns true once the first tab is chosen, so later presses fetch fresh data.
  fforceRefresh = false;
  LevelTypeComponent* last = nullptr;
  for (LevelTypeComponent* t : toggles)
    if (t->type == GameMan::Instance()->lastLevelType) last = t;
  // The remembered type may have no tab here, and then the first tab is used.
  if (!last) last = toggles.front();
  // BuildTabs leaves the first tab on, and TabClicked returns at once for a tab that is on, so
  // that case has to load directly or the screen would stay empty.
  if (last->toggle->isOn)
    LoadDataAndRefreshList(last->type, false, true);
  else
    TabClicked(last);
  fforceRefresh = true;
  LevelMan::Instance()->EndEditLevel();
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
}

void CorvaleEditorLevelScene::Update(float) {
  // Waits for a fetch that was already running when this screen asked, whose callback is not ours.
  // Once it ends, the result is taken from the cache; with nothing cached, the no-network note
  // shows unless a list is visible.
  if (!waitingForOthers_ || LevelMan::Instance()->IsFetching(currentLevelType)) return;
  waitingForOthers_ = false;
  ndLoading->SetActive(false);
  const std::vector<ServerLevelConfig>* cached = LevelMan::Instance()->GetLevelConfigs(currentLevelType);
  if (cached)
    RefreshGridView(currentLevelType, *cached);
  else if (!ListShown())
    ndNoNetwork->SetActive(true);
}

void CorvaleEditorLevelScene::OnDestroy() {
  // Makes a fetch reply that comes during teardown return without touching the widgets.
  stayed = false;
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->StopAllEffects();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
}

void CorvaleEditorLevelScene::TabClicked(LevelTypeComponent* tab) {
  if (fforceRefresh) AudioPlayer::Instance()->PlayEffectByKey("button");
  // Pressing the chosen tab again loads nothing; RefreshClicked is the way to reload it.
  if (tab->toggle->isOn) return;
  // The others go off first, which only recolours their labels, and then the chosen tab goes on,
  // which starts the load. This way no two tabs are on together.
  for (LevelTypeComponent* t : toggles)
    if (t != tab && t->toggle->isOn) t->toggle->SetIsOn(false);
  tab->toggle->SetIsOn(true);
  // The chosen tab in sight along the strip.
  if (auto* scroll = tab->node()->parent()->parent()->GetComponent<UIScrollView>()) scroll->ScrollTo(tab->node());
}

void CorvaleEditorLevelScene::OnToggleValueChanged(LevelTypeComponent* tab) {
  if (!tab->toggle->isOn) {
    tab->lblText->color = kOffLabel;
    tab->lblText->outlineWidth = 2;
    return;
  }
  tab->lblText->color = kOnLabel;
  tab->lblText->outlineWidth = 0;
  // The comparison must happen before the call, which overwrites lastLevelType. A different tab
  // shows its cached list while the fresh one loads.
  LoadDataAndRefreshList(tab->type, fforceRefresh, tab->type != GameMan::Instance()->lastLevelType);
  if (fforceRefresh) AnalyseManager::Instance()->TrackEvent("ChallengeTab", {{"type", TypeText(tab->type)}});
}

// Without forceRefresh, a filled cache is shown and the work ends there. With both flags, the
// cache is shown and a fetch follows. With forceRefresh alone, the cache is skipped and the list
// on screen stays until the reply.
void CorvaleEditorLevelScene::LoadDataAndRefreshList(LevelType type, bool forceRefresh, bool showCacheData) {
  GameMan::Instance()->lastLevelType = type;
  ndNoNetwork->SetActive(false);
  ndNoLevels->SetActive(false);
  // Otherwise a failed load would leave the previous tab's cards under the new tab.
  if (type != currentLevelType) listView->node()->SetActive(false);
  currentLevelType = type;
  // Drops any wait begun for the tab chosen before.
  waitingForOthers_ = false;

  LevelMan* lm = LevelMan::Instance();
  if (!(forceRefresh && !showCacheData)) {
    const std::vector<ServerLevelConfig>* cached = lm->GetLevelConfigs(type);
    // An empty cached list is not taken as an answer, so the server is asked again.
    if (cached && !cached->empty()) {
      ndLoading->SetActive(false);
      RefreshGridView(type, *cached);
      if (!forceRefresh) return;
    }
  }
  ndLoading->SetActive(true);
  // No second request for the same type; Update watches for the running one to end.
  if (lm->IsFetching(type)) {
    waitingForOthers_ = true;
    return;
  }
  // The reply can come after this scene is gone, so the callback keeps a node reference that can
  // be tested, not `this`.
  NodeRef self = node()->Ref();
  lm->FetchLevels(type, [self, type](bool ok, const std::vector<ServerLevelConfig>* list) {
    Node* n = self.Get();
    auto* scene = n ? n->GetComponent<CorvaleEditorLevelScene>() : nullptr;
    if (!scene || !scene->stayed) return;
    // An answer for a tab that is no longer chosen waits in the cache for it.
    if (type != scene->currentLevelType) return;
    if (ok && list)
      scene->RefreshGridView(type, *list);
    else if (!scene->ListShown())
      scene->ndNoNetwork->SetActive(true);
    // Reached only for the tab still chosen. A reply for another tab returns earlier and leaves
    // the loading view to the current load.
    scene->ndLoading->SetActive(false);
  });
}

void CorvaleEditorLevelScene::RefreshGridView(LevelType type, const std::vector<ServerLevelConfig>& list) {
  // Copied before the grid refreshes, because the cells read their levels from this member by
  // index.
  levelConfigs = list;
  if (levelConfigs.empty()) {
    LogInfo("level configs is null:" + TypeText(type));
    ndNoLevels->SetActive(true);
    listView->node()->SetActive(false);
    return;
  }
  listView->node()->SetActive(true);
  ndNoLevels->SetActive(false);
  // The count must match levelConfigs before Refresh asks for cells.
  listView->itemCount = static_cast<int>(levelConfigs.size());
  listView->Refresh();
  // Another tab's list starts at its top; a fresh copy of the same list keeps its place.
  if (!inited || type != shownType_) listView->scrollView()->SetVerticalNormalizedPosition(1);
  // Recorded after the scroll decision, which needs the previous values. An empty list returns
  // earlier and leaves both unchanged.
  inited = true;
  shownType_ = type;
}

void CorvaleEditorLevelScene::CreateLevelClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  // Unlike a card's edit button, this opens the editor without handing it a level first.
  Engine::Get().LoadScene("WormEditorScene");
}

void CorvaleEditorLevelScene::MyLevelClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  NodeRef self = node()->Ref();
  LevelMan::Instance()->TryLogin(
      [self](bool ok) {
        // The login may finish after the player has left, so the scene changes only if this one
        // still exists.
        if (ok && self) Engine::Get().LoadScene("MyLevelScene");
      },
      true);
}

void CorvaleEditorLevelScene::RefreshClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  // Forces a fetch without redrawing the cache, so the present list stays in place meanwhile.
  LoadDataAndRefreshList(currentLevelType, true, false);
}

void CorvaleEditorLevelScene::BackClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  LevelMan::Instance()->ChooseNormalLevel();
  Engine::Get().LoadScene(StartScene::kSceneName);
}

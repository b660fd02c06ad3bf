/*
 * Builds and runs two moderator screens: a scrolling grid of uploaded levels and a panel of
 * maintenance buttons. The builders registered by ReviewScene::RegisterScenes create the nodes and
 * store the widgets in the scene component. Its Start brings up the app and calls FetchLevels,
 * which goes through login and ReviewMan to OnFetched, where the list, the empty note or the
 * network note replaces the loading view. Grid cells are filled by index from the scene's own copy
 * of the levels, and a tapped cell hands that index to ReviewMan before the game scene loads.
 */
#include "home/ReviewScene.h"

#include <string>

#include "board/LevelPreview.h"
#include "flow/ChallengeViews.h"
#include "flow/HttpMan.h"
#include "flow/LevelMan.h"
#include "flow/LogicMan.h"
#include "flow/ReviewMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "runtime/UIRecycleList.h"
#include "runtime/UIScrollView.h"
#include "services/AnalyseManager.h"
#include "services/AppsMan.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/Utils.h"

namespace {
using namespace rt;
using namespace challenge;

void ButtonSound() { AudioPlayer::Instance()->PlayEffectByKey("button"); }

// The review tools run as screens of their own: the app and its data come up with them.
void StartGameLogic() {
  // Both Start methods call this first, so the app is selected and started before a login or
  // request goes out.
  AppsMan::Instance()->SelectApp(AppName::Corvale);
  LogicMan::Instance()->StartGame();
}

// Builds an empty card and stores the widgets that Init fills; until then the labels hold
// placeholders.
Node* BuildReviewItem(Node* parent) {
  using Item = ReviewItemComponent;
  UIImage* face =
      ui::Sliced(parent, "ReviewItem", kUIAtlas, "panel", ui::kCenter, {0, 0}, {Item::kWidth, Item::kHeight});
  Node* root = face->node();
  auto* item = root->AddComponent<Item>();
  auto* button = root->AddComponent<UIButton>();
  button->pressedScale = 0.96f;
  // Captures the raw item pointer, since item and button sit on the same node and share its
  // lifetime.
  button->onClick = [item] { item->LevelClicked(); };
  UIImage* tag = ui::Sliced(root, "tabLevelId", kUIAtlas, "btn_green", ui::kTop, {0, -30}, {150, 44});
  // The tag lies over the top of the card; keeping it out of raycasts leaves taps there to the
  // card's own button.
  tag->raycastTarget = false;
  item->lblLevelId = Bold(tag->node(), "lblLevelId", "LV:0", 24, kInk, ui::kCenter, {0, 2}, {140, 34});
  item->ndLevel = ui::Rect(root, "ndLevel", ui::kCenter, {0, -4}, Item::kBoardRoom);
  item->lblName = Bold(root, "lblName", "", 22, kPanelInk, ui::kBottom, {0, 30}, {Item::kWidth - 24, 30});
  return root;
}

void BuildReviewScene() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  // The component comes before the widgets because the button and grid callbacks below capture it.
  auto* scene = e.CreateNode("ReviewScene")->AddComponent<ReviewScene>();

  UIImage* bar = TopBar(canvas, Localization::Get("review_title"));
  scene->ndLeftTopUI = ui::Rect(bar->node(), "ndLeftTopUI", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(scene->ndLeftTopUI, "ToolsClicked", kUIAtlas, "icon_tools", ui::kLeft, {56, 2}, {84, 84},
                 [scene] { scene->ToolsClicked(); });
  ui::IconButton(bar->node(), "RefreshClicked", kUIAtlas, "icon_refresh", ui::kRight, {-62, 2}, {84, 84},
                 [scene] { scene->RefreshClicked(); });

  // The first callback makes a cell, the second binds a cell to a list index. Cells are reused for
  // other indexes, so everything that depends on the level has to be set in Init.
  scene->listView = LevelGrid(
      canvas, kBarHeight, 0, ReviewScene::kColumns, {ReviewItemComponent::kWidth, ReviewItemComponent::kHeight},
      [](Node* parent) { return ReviewItemComponent::Create(parent)->node(); },
      [scene](Node* cell, int index) {
        auto* item = cell->GetComponent<ReviewItemComponent>();
        // An index outside the current list leaves the cell untouched. The pointer handed over
        // points into levelConfigs and is good only for the call, as the next fetch overwrites
        // that vector.
        if (index >= 0 && index < static_cast<int>(scene->levelConfigs.size()))
          item->Init(&scene->levelConfigs[index], index);
      });
  scene->listView->spacing = {16, 18};

  // The three state views share the area under the bar, and FetchLevels sets their first
  // visibility from Start.
  Node* area = StateArea(canvas, kBarHeight, 0);
  scene->ndLoading = LoadingView(area);
  scene->ndNoNetwork = StateNote(area, "ndNoNetwork", "icon_refresh", Localization::Get("review_no_network"));
  scene->ndNoReviewLevels = StateNote(area, "ndNoReviewLevels", "icon_check", Localization::Get("review_empty"));
}

void BuildToolsScene() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = e.CreateNode("ToolsScene")->AddComponent<ReviewToolsScene>();
  UIImage* bar = TopBar(canvas, Localization::Get("tools_title"));
  Node* left = ui::Rect(bar->node(), "ndLeftTopUI", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(left, "BackClicked", kUIAtlas, "icon_back", ui::kLeft, {56, 2}, {84, 84},
                 [scene] { scene->BackClicked(); });

  UIImage* panel = ui::Sliced(canvas, "panel", kUIAtlas, "panel", ui::kCenter, {0, 40}, {600, 560});
  panel->raycastTarget = false;
  const struct {
    const char* name;
    const char* text;
    const char* face;
    std::function<void()> onClick;
  } buttons[] = {
      {"OnFixWinRate", "tools_fix_win_rate", "btn_green", [scene] { scene->OnFixWinRate(); }},
      {"OnFixLikeRate", "tools_fix_like_rate", "btn_blue", [scene] { scene->OnFixLikeRate(); }},
      {"OnCancelRecommend", "tools_cancel_recommend", "btn_orange", [scene] { scene->OnCancelRecommend(); }},
  };
  // Offsets from the panel's centre: the buttons land at 150, 0 and -150. Each is 110 high, which
  // leaves gaps of 40, and the outer edges at 205 and -205 stay inside the panel's half height of
  // 280.
  float y = 150;
  for (const auto& b : buttons) {
    UIButton* button = ui::Button(panel->node(), b.name, kUIAtlas, b.face, Localization::Get(b.text), ui::kCenter,
                                  {0, y}, {460, 110}, b.onClick);
    // The caption is found by its child name; if it isn't there, the button keeps its default text
    // size.
    if (Node* t = button->node()->Find("Text"))
      if (auto* text = t->GetComponent<UIText>()) text->fontSize = 34;
    y -= 150;
  }
}
}  // namespace

// ---- Review button ------------------------------------------------------------------------------

void ReviewItemComponent::RegisterTemplate() {
  // The check makes repeated calls harmless: RegisterScenes calls this once up front and Create
  // calls it for each cell.
  if (!Resources::HasTemplate(kTemplatePath)) Resources::RegisterTemplate(kTemplatePath, BuildReviewItem);
}

ReviewItemComponent* ReviewItemComponent::Create(Node* parent) {
  RegisterTemplate();
  Node* n = Resources::Instantiate(kTemplatePath, parent);
  return n ? n->GetComponent<ReviewItemComponent>() : nullptr;
}

// Fills a new or reused cell. A null config hides the card and drops its level, so LevelClicked
// has nothing to open; a later call with a level shows it again.
void ReviewItemComponent::Init(const ServerLevelConfig* config, int idx) {
  itemIdx = idx;
  if (!config) {
    levelConfig.reset();
    node()->SetActive(false);
    return;
  }
  // A copy, so the card doesn't depend on the caller's list staying in place.
  levelConfig = *config;
  node()->SetActive(true);
  lblName->text = config->playerName;
  lblLevelId->text = "LV:" + std::to_string(config->_id);
  BuildLevelPreview(ndLevel, config->CreateLevelConfig(), kPreviewHeight, kBoardRoom);
}

void ReviewItemComponent::LevelClicked() {
  ButtonSound();
  if (!levelConfig) return;
  // Passes the position in the list, not the server's _id, and must come before the scene change
  // so that the choice is made when the game scene starts.
  ReviewMan::Instance()->ChooseLevelId(itemIdx);
  Engine::Get().LoadScene("GameScene");
}

// ---- Review list --------------------------------------------------------------------------------

void ReviewScene::RegisterScenes() {
  ReviewItemComponent::RegisterTemplate();
  Engine::Get().RegisterScene(kSceneName, BuildReviewScene);
  Engine::Get().RegisterScene(ReviewToolsScene::kSceneName, BuildToolsScene);
}

void ReviewScene::Start() {
  StartGameLogic();
  if (Utils::IsNotchScreen()) ndLeftTopUI->localPosition.x += Utils::kNotchOffset;
  FetchLevels();
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
}

// Goes back to the loading state and asks again. Each path ends in OnFetched, directly or through
// Update, unless the scene has gone by then.
void ReviewScene::FetchLevels() {
  ndNoNetwork->SetActive(false);
  ndNoReviewLevels->SetActive(false);
  listView->node()->SetActive(false);
  ndLoading->SetActive(true);
  waitingForOthers_ = false;
  // Login and fetch can answer after the scene is closed. The callbacks hold this reference
  // instead of `this`, and drop the answer once the node is gone.
  NodeRef self = node()->Ref();
  auto answer = [self](bool ok, const std::vector<ServerLevelConfig>* list) {
    Node* n = self.Get();
    if (auto* scene = n ? n->GetComponent<ReviewScene>() : nullptr) scene->OnFetched(ok, list);
  };
  LevelMan::Instance()->ContinueLogin([self, answer](bool ok) {
    if (!self) return;
    if (!ok) {
      answer(false, nullptr);
      return;
    }
    ReviewMan* rm = ReviewMan::Instance();
    // With a fetch already running no second one is sent; Update picks up the result when it ends.
    if (rm->IsFetching()) {
      self.Get()->GetComponent<ReviewScene>()->waitingForOthers_ = true;
      return;
    }
    rm->FetchLevels(answer);
  });
}

void ReviewScene::Update(float) {
  if (!waitingForOthers_ || ReviewMan::Instance()->IsFetching()) return;
  // Cleared first, so one wait leads to one OnFetched call.
  waitingForOthers_ = false;
  OnFetched(true, &ReviewMan::Instance()->levelConfigs);
}

void ReviewScene::OnFetched(bool ok, const std::vector<ServerLevelConfig>* list) {
  ndLoading->SetActive(false);
  if (!ok || !list) {
    ndNoNetwork->SetActive(true);
    return;
  }
  // Must be copied before Refresh, because binding the cells reads levelConfigs and itemCount has
  // to match its size.
  levelConfigs = *list;
  if (levelConfigs.empty()) {
    ndNoReviewLevels->SetActive(true);
    return;
  }
  listView->node()->SetActive(true);
  listView->itemCount = static_cast<int>(levelConfigs.size());
  // Only the first filled list sets the scroll position; later refreshes don't reset it.
  if (!inited) {
    inited = true;
    listView->scrollView()->SetVerticalNormalizedPosition(1);
  }
  listView->Refresh();
}

void ReviewScene::OnDestroy() {
  // The HasInstance checks keep teardown from creating a manager just to stop or close something.
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->StopAllEffects();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
}

void ReviewScene::RefreshClicked() {
  ButtonSound();
  FetchLevels();
}

void ReviewScene::ToolsClicked() {
  ButtonSound();
  Engine::Get().LoadScene(ReviewToolsScene::kSceneName);
}

// ---- Tools --------------------------------------------------------------------------------------

void ReviewToolsScene::Start() {
  StartGameLogic();
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
}

void ReviewToolsScene::OnDestroy() {
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
}

// As with the two requests below, the request goes out only after a successful login; a failed one
// sends nothing and shows nothing here.
void ReviewToolsScene::OnFixWinRate() {
  ButtonSound();
  LevelMan::Instance()->ContinueLogin([](bool ok) {
    if (ok) HttpMan::Instance()->FixWinRate();
  });
}

void ReviewToolsScene::OnFixLikeRate() {
  ButtonSound();
  LevelMan::Instance()->ContinueLogin([](bool ok) {
    if (ok) HttpMan::Instance()->FixLikeRate();
  });
}

void ReviewToolsScene::OnCancelRecommend() {
  ButtonSound();
  LevelMan::Instance()->ContinueLogin([](bool ok) {
    if (ok) HttpMan::Instance()->CancelRecommend();
  });
}

void ReviewToolsScene::BackClicked() {
  ButtonSound();
  Engine::Get().LoadScene(ReviewScene::kSceneName);
}

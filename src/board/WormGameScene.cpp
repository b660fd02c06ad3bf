/*
 * Brings one level onto the screen and leads the player out of it again. Awake readies the camera,
 * then Start picks the level, stores its config and calls Init, which sets up the board, the stake
 * stock and the panels before it opens the Draw step. From then on Update mainly passes the frame
 * time to the stake input. The buttons leave by loading a scene by name, with the managers
 * carrying over what the next scene needs to know. OnDestroy stops sounds, closes dialogs and
 * withdraws the shared pointers that Start published.
 */
#include "board/WormGameScene.h"

#include "board/LevelSource.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "player/CorvaleSkinComponent.h"
#include "player/ItemCount.h"
#include "player/PlayerMan.h"
#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/CorvaleRateComponent.h"
#include "services/DialogManager.h"
#include "services/Utils.h"

namespace {
constexpr const char* kGameScene = "GameScene";
}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------------

void WormGameScene::Awake() {
  if (!board.mCamera) board.mCamera = rt::Camera::main();
  // The board's width, whatever the screen's shape.
  if (rt::Camera* camera = board.mCamera) camera->unitsAcross = rt::ui::kCameraUnitsAcross;
}

void WormGameScene::Start() {
  Instance = this;
  // Captures nothing and reads the level id at the time of the call, so it holds no pointer to
  // this scene.
  ItemCount::playingLevelId = [] { return GameMan::Instance()->levelConfig.id; };
  started_ = true;
  if (ndLeftTop && Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  if (fps) fps->SetActive(false);
  // Looked up before Init, because the ghosts shown by InitViews and each new stake need this
  // kind.
  board.woodDetailConfig = ConfigMan::Instance()->GetElementDetailConfig(WormType::Wood);
  if (!board.woodDetailConfig) rt::LogError("WormGameScene: no stake kind (Wood) in the element table");
  LevelSource::Choice choice = LevelSource::Choose();
  config = std::move(choice.config);
  serverConfig = std::move(choice.serverConfig);
  Init();
  AnalyseManager::Instance()->SetTrackValue("Scene", "GameScene");
}

// The returned board calls back through this for its screen points, so it may be used only while
// the scene lives. Without a camera there is no board to give.
std::optional<rt::InputScript::Board> WormGameScene::BoardOnScreen() const {
  if (!board.mCamera) return std::nullopt;
  return rt::InputScript::Board{config.width, config.height, [this](int x, int y) { return CellToScreen(x, y); }};
}

void WormGameScene::Update(float deltaSeconds) {
  // A resized window: the tips go back between the board and the bar above it.
  rt::Engine& e = rt::Engine::Get();
  if (started_ && (e.ScreenWidth() != shownWidth_ || e.ScreenHeight() != shownHeight_)) {
    // The first frame finds a width of 0 and only records the size. A later change, say from 720
    // to 1080 wide, places the tips again.
    if (shownWidth_ > 0) board.PlaceTopTips();
    shownWidth_ = e.ScreenWidth();
    shownHeight_ = e.ScreenHeight();
  }
  stakes.Update(deltaSeconds);
}

void WormGameScene::OnDestroy() {
  if (AudioPlayer::HasInstance()) {
    AudioPlayer::Instance()->StopEffectByKey("fight2", true);
    AudioPlayer::Instance()->ClearAll();
  }
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
  // If another scene's Start has already put itself in Instance, that newer entry and its level id
  // callback must survive this teardown.
  if (Instance == this) {
    Instance = nullptr;
    ItemCount::playingLevelId = nullptr;
  }
}

void WormGameScene::Init() {
  board.SetUp();
  // Set before InitViews, which writes the stock into the counter.
  stakes.woodCount = config.woodCount;
  InitViews();
  board.LayOutLevel();
  // Touches are ignored in any other step, so no stake can land before the level is laid out.
  gameStep = GameStep::Draw;
  MaybeShowRate();
}

void WormGameScene::MaybeShowRate() {
  GameMan* gm = GameMan::Instance();
  PlayerMan* pm = PlayerMan::Instance();
  // Asks on levels 3, 8, 13 and so on, and only when that level is the player's current one, so a
  // replay does not ask. GameMan holds the flag for having asked, which therefore outlasts a
  // reload of the scene.
  if (LevelMan::Instance()->playingChallenge || config.id % 5 != 3 || gm->showedRate || pm->player.rated ||
      config.id != pm->GetLevel())
    return;
  CorvaleRateComponent::CreateAndPop();
  gm->showedRate = true;
}

void WormGameScene::InitViews() {
  for (rt::Node* n : {ndEditor, ndNormal, result.ndWin, result.ndLose})
    if (n) n->SetActive(false);
  stakes.RefreshUndo();
  // Only a designer try gets the editor panel. A try from the level-creation screen uses the
  // normal panel, though both count as a try level below.
  if (GameMan::Instance()->tryLevel) {
    if (ndEditor) ndEditor->SetActive(true);
  } else if (ndNormal) {
    ndNormal->SetActive(true);
  }
  if (ndReview) ndReview->SetActive(ReviewMan::Instance()->IsReview());
  // A try of the level-creation screen plays the player's own board.
  std::string title = LevelMan::Instance()->IsTryLevel() ? rt::Localization::Get("create_try_title")
                                                         : "Level " + std::to_string(config.id);
  if (lblLevel) lblLevel->text = title;
  if (lblLevel2) lblLevel2->text = title;
  stakes.RefreshWoodCount();
  // Both kinds of try show the solution at once without a video. In other play the ghosts appear
  // here only if the hint was unlocked for this level before.
  if (IsTryLevel()) {
    board.ShowGridLines();
    stakes.ShowHint();
    if (guide.ndGuide) guide.ndGuide->SetActive(false);
  } else {
    guide.ShowGuide();
    if (IsItemInUse(ItemType::HINT)) stakes.ShowHint();
  }
}

bool WormGameScene::IsTryLevel() const { return GameMan::Instance()->tryLevel || LevelMan::Instance()->IsTryLevel(); }

bool WormGameScene::HasTopUI() const { return DialogManager::Instance()->HasDialog(); }

bool WormGameScene::IsItemInUse(ItemType type) const {
  // Level id and kind of play are part of the key, so an unlock holds for one level. The stake
  // input marks items with the same three values; both sides have to agree.
  return PlayerMan::Instance()->IsItemUse(type, LevelMan::Instance()->playingChallenge, config.id);
}

void WormGameScene::PlaySound(const std::string& key, float volume) { AudioPlayer::Instance()->PlaySound(key, volume); }

void WormGameScene::LoadScene(const std::string& name) {
  if (rt::Engine::Get().HasScene(name))
    rt::Engine::Get().LoadScene(name);
  else
    rt::LogInfo("WormGameScene: the scene " + name + " is not part of this build");
}

// ---- Buttons ------------------------------------------------------------------------------------

void WormGameScene::RetryClicked() {
  PlaySound("button");
  AudioPlayer::Instance()->StopEffectByKey("bees", true);
  GameMan::Instance()->OnRefresh();
  LoadScene(kGameScene);
  // The reload does not wait for the interstitial, hence no callback.
  if (!IsTryLevel()) AdsManager::Instance()->ShowInterstitial(AdsPlace::Pass, nullptr);
}

void WormGameScene::OnHomeClicked() {
  PlaySound("button");
  LevelMan* lm = LevelMan::Instance();
  // From a try the player goes back to the board being made.
  LoadScene(lm->IsTryLevel() ? "WormEditorScene" : lm->playingChallenge ? "EditorLevelScene" : "StartScene");
}

void WormGameScene::SkinClicked() {
  PlaySound("button");
  CorvaleSkinComponent::CreateAndPop(ItemType::SKIN);
}

void WormGameScene::BackClicked() {
  PlaySound("button");
  LoadScene(LevelMan::Instance()->playingChallenge ? "WormEditorScene" : "EditorScene");
}

void WormGameScene::OnNextClicked() {
  LevelConfig* next = ConfigMan::Instance()->GetLevelConfig(config.id + 1, "a");
  // After the last level there is no next config and the click does nothing.
  if (!next) return;
  GameMan::Instance()->TryLevel(*next);
  LoadScene(kGameScene);
}

void WormGameScene::OnSaveClicked() { GameMan::Instance()->SaveLevelConfig(config); }

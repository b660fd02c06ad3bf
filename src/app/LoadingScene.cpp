/*
 * Builds and runs the loading screens. LaunchScene starts the services, fills its bar for a fixed
 * time and opens StartScene; LoadingResourcesScene loads atlases one per frame, so its bar shows
 * real progress, and then opens the prefixed game scene. That scene only forwards to GameScene.
 * Both controllers share one screen layout and are handed their bar by the scene builder.
 */
#include "app/LoadingScene.h"

#include <algorithm>

#include "app/GamePrepare.h"
#include "config/GamePrefix.h"
#include "flow/GameMan.h"
#include "flow/LogicMan.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"
#include "services/AppConstant.h"
#include "services/AppsMan.h"
#include "services/AudioPlayer.h"
#include "services/CrossPromoManager.h"
#include "services/DialogManager.h"
#include "services/MediationManager.h"
#include "services/NotificationManager.h"
#include "services/Utils.h"

namespace {
using namespace rt;

const Color kBackground = Color::Rgb(126, 196, 104);
const Color kDarkInk = Color::Rgb(40, 70, 30);

// Logged before the call it names, so if start-up stops, the last such line tells which step it
// had reached.
void Step(const char* call) { LogInfo(std::string("startup: ") + call); }

// A rounded track with a filled bar inside; returns the bar.
UIImage* ProgressBar(Node* parent, Vec2 pos, Vec2 size) {
  // The bar is centred and 12 smaller than the track each way: a track of 460 by 44 holds a bar of
  // 448 by 32, with an edge of 6 all round.
  UIImage* track = ui::Sliced(parent, "progressTrack", kUIAtlas, "panel_dark", ui::kCenter, pos, size);
  track->color.a = 0.55f;
  track->raycastTarget = false;
  UIImage* bar =
      ui::Image(track->node(), "progress", kUIAtlas, "white", ui::kCenter, {0, 0}, {size.x - 12, size.y - 12});
  bar->type = UIImage::Type::FilledHorizontal;
  bar->fillAmount = 0;
  bar->color = Color::Rgb(255, 214, 92);
  bar->raycastTarget = false;
  return bar;
}

// Logo, name and bar: what both loading scenes show.
UIImage* BuildLoadingScreen(const std::string& caption) {
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  ui::NativeImage(canvas, "logo", kUIAtlas, "logo", ui::kCenter, {0, 200}, 1.25f)->raycastTarget = false;
  UIText* title =
      ui::Text(canvas, "lblTitle", "Corvale", 104, Color::Rgb(255, 255, 255), ui::kCenter, {0, -80}, {640, 140});
  title->bold = true;
  title->outlineColor = kDarkInk;
  title->outlineWidth = 5;
  ui::Text(canvas, "lblSub", "Fence the wolves. Save the sheep.", 36, kDarkInk, ui::kCenter, {0, -170}, {640, 60});
  UIImage* bar = ProgressBar(canvas, {0, -420}, {460, 44});
  ui::Text(canvas, "lblLoading", caption, 28, kDarkInk, ui::kCenter, {0, -478}, {460, 44});
  return bar;
}

void BuildLaunchScene() {
  Engine& e = Engine::Get();
  // The watcher wakes before the controller starts.
  e.CreateNode("GamePrepare")->AddComponent<GamePrepare>();
  UIImage* bar = BuildLoadingScreen(Localization::Get("loading_title"));
  auto* controller = e.CreateNode("LoadingScene")->AddComponent<LoadingScene>();
  // The bar is set only after the component has been added, and the controller tests the pointer
  // before each use, so it also runs without a bar.
  controller->progress = bar;
}

void BuildLoadingResourcesScene() {
  UIImage* bar = BuildLoadingScreen(Localization::Get("loading_title"));
  auto* controller = Engine::Get().CreateNode("LoadingResourcesScene")->AddComponent<LoadingResourcesScene>();
  controller->progress = bar;
}

// The game's entry under the launcher prefix is the game scene itself.
class EnterGameScene : public Component {
 public:
  void Start() override { Engine::Get().LoadScene("GameScene"); }
};

// The scene holds just a camera and the forwarding component. The change of scene is asked for in
// that component's Start, not from inside this builder.
void BuildPrefixedGameScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Engine::Get().CreateNode("EnterGameScene")->AddComponent<EnterGameScene>();
}
}  // namespace

// ---- LoadingScene ----------------------------------------------------------------------------

void LoadingScene::StartServices() {
  Step("Utils.GetVersion");
  platform::DesktopAnalyticsSdk::Initialize(Utils::GetVersion());
  // Connected early, so that ad events from the later steps already have somewhere to go.
  ConnectAdAnalytics();
  Step("Localization English");
  Localization::Load("en");
  qualityLevel = QualityLevelForMemory(SystemInfo::TotalMemoryMB());
  Step("quality");
  LogInfo("quality level " + std::to_string(qualityLevel));
  Step("AppsMan.SelectApp");
  AppsMan::Instance()->SelectApp(AppName::Corvale);
  Step("LogicMan.StartGame");
  LogicMan::Instance()->StartGame();
  Step("GameMan.RegisterRemoteConfig");
  GameMan::Instance()->RegisterRemoteConfig();
  Step("NotificationManager.RegisterNotification");
  NotificationManager::Instance()->RegisterNotification();
  Step("CrossPromoManager.Prepare");
  CrossPromoManager::Instance()->Prepare();
}

void LoadingScene::ConnectAdAnalytics() {
  using platform::DesktopAnalyticsSdk;
  auto& a = MediationManager::Instance()->analytics;
  // Captured by value in the hook below, because the hook stays in the manager after this function
  // has returned.
  auto formatName = [](platform::AdFormat f) {
    return f == platform::AdFormat::Rewarded ? "RewardedVideo"
           : f == platform::AdFormat::Banner ? "Banner"
                                             : "Interstitial";
  };
  a.adEvent = [formatName](const AdEvent& e) {
    DesktopAnalyticsSdk::AddAdEvent(AdActionName(e.action), formatName(e.format), e.networkName, e.adUnitId);
  };
  a.designEvent = [](const std::string& id) { DesktopAnalyticsSdk::AddDesignEvent(id); };
  a.adRevenue = [](const platform::AdInfo& info) {
    DesktopAnalyticsSdk::AddImpression(info.networkName, info.adUnitIdentifier, info.revenue);
  };
}

int LoadingScene::QualityLevelForMemory(int64_t memoryMB) {
  // The limits are tested from low to high and include their own value: 2048 gives 0, 2049 gives
  // 3, 3096 still gives 3 and 3097 gives 5.
  if (memoryMB <= 2048) return 0;
  if (memoryMB <= 3096) return 3;
  return 5;
}

void LoadingScene::Start() {
  // The services start within this call, before the clock is set to zero and the delay is
  // requested, so the time they take is not counted as presentation.
  StartServices();
  elapsed_ = 0;
  if (progress) progress->fillAmount = 0;
  Delay(
      kPresentationSeconds, [this] { OnEnterGameScene(); }, node());
}

void LoadingScene::Update(float deltaSeconds) {
  elapsed_ += deltaSeconds;
  // Eases out, so the bar fills quickly at first and settles at the end.
  double t = std::clamp(elapsed_ / kPresentationSeconds, 0.0, 1.0);
  // With t the share of time gone, the fill is 1 - (1 - t)². After 0.8 of 1.6 seconds t is 0.5 and
  // the bar is at 0.75. The max keeps it from moving back.
  if (progress) progress->fillAmount = std::max(progress->fillAmount, static_cast<float>(1 - (1 - t) * (1 - t)));
}

void LoadingScene::OnEnterGameScene() {
  // Makes a repeated call harmless: the home screen is requested once per controller.
  if (entered_) return;
  entered_ = true;
  if (progress) progress->fillAmount = 1;
  Step("StartScene");
  Engine::Get().LoadScene("StartScene");
}

void LoadingScene::OnDestroy() {
  // Only managers that exist: nothing is created while a scene is torn down.
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->ClearAll();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
}

void LoadingScene::RegisterScenes() {
  Engine& e = Engine::Get();
  e.RegisterScene(kSceneName, BuildLaunchScene);
  e.RegisterScene(LoadingResourcesScene::kSceneName, BuildLoadingResourcesScene);
  // This name must stay the same as the target that BeginLoad puts together, or the resource
  // screen would end on a scene nobody registered.
  e.RegisterScene(AppConstant::ScenePrefix + "GameScene", BuildPrefixedGameScene);
}

// ---- LoadingResourcesScene -------------------------------------------------------------------

void LoadingResourcesScene::Start() {
  Utils::DoGC(false);
  if (progress) progress->fillAmount = 0;
  // Until the delay has passed, loading_ is false and Update returns at once, so the empty bar can
  // be seen before the atlas loads begin.
  Delay(
      0.1, [this] { BeginLoad(); }, node());
}

void LoadingResourcesScene::BeginLoad() {
  // Game logic is started again here only when Corvale is the current app.
  if (AppsMan::Instance()->currentAppName == AppName::Corvale) LogicMan::Instance()->StartGame();
  target_ = AppConstant::ScenePrefix + "GameScene";
  loaded_ = 0;
  // This flag is what lets Update work, so the target and the counter are set before it.
  loading_ = true;
}

void LoadingResourcesScene::Update(float) {
  if (!loading_) return;
  // One atlas per frame lets the bar be drawn between loads. With the three default atlases it
  // goes to 1/3, 2/3 and 1 over three frames.
  if (loaded_ < atlases.size()) Resources::LoadAtlas(atlases[loaded_++]);
  // An empty list counts as finished, which avoids dividing by zero; the scene then opens on the
  // first update after BeginLoad.
  ShowProgress(atlases.empty() ? 1.0f : static_cast<float>(loaded_) / atlases.size());
  if (loaded_ >= atlases.size()) {
    // Cleared before the scene is requested, so a further update of this controller cannot request
    // it again.
    loading_ = false;
    Engine::Get().LoadScene(target_);
  }
}

void LoadingResourcesScene::ShowProgress(float value) {
  if (!progress) return;
  // The value is held to 0 to 1 first and then compared with the current fill, so 1.5 shows as a
  // full bar and a lower value changes nothing.
  progress->fillAmount = std::max(progress->fillAmount, std::clamp(value, 0.0f, 1.0f));
}

void LoadingResourcesScene::OnDestroy() {
  // As in the launch scene, only managers that already exist are touched, so that tearing down
  // does not create one.
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->ClearAll();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
}

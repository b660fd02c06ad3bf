/*
 * Builds the home screen and two small scenes beside it, and runs the home screen's buttons and
 * diamond counter. RegisterScenes pairs each scene name with a builder; the home builder creates
 * the widgets and stores in the StartScene component the ones that change later. Start needs those
 * pointers, so it has to run after the builder is done. The balance is read from PlayerMan once in
 * Start and after that follows UpdateDiamonds events until OnDestroy unsubscribes.
 */
#include "flow/StartScene.h"

#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "player/CorvaleSkinComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/UIBuild.h"
#include "shell/AdsManager.h"
#include "shell/AnalyseManager.h"
#include "shell/AudioPlayer.h"
#include "shell/BackComponent.h"
#include "shell/Constant.h"
#include "shell/CorvaleSettingComponent.h"
#include "shell/DialogManager.h"
#include "shell/NativeAdsComponent.h"
#include "shell/NetworkCheckComponent.h"
#include "shell/ShareManager.h"
#include "shell/TTEventDispatcher.h"
#include "shell/TopUI.h"
#include "shell/Utils.h"

namespace {
using namespace rt;

constexpr const char* kUI = "Corvale/UI";
const Color kBackground = Color::Rgb(126, 196, 104);
const Color kInk = Color::Rgb(255, 255, 255);
const Color kDarkInk = Color::Rgb(40, 70, 30);
// The home screen's native-ad slot, below the buttons.
constexpr int kNativeAdOffsetY = -520;

void ButtonSound() { AudioPlayer::Instance()->PlayEffectByKey("button"); }

UIText* Label(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
              Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, text, size, color, anchor, pos, box);
  t->bold = true;
  return t;
}

// Black at alpha 110 of 255, so the edge darkens the background without drawing a hard line.
void Outline(UIText* t, float width = 3) {
  t->outlineColor = Color::Rgb(0, 0, 0, 110);
  t->outlineWidth = width;
}

// A face with an icon and a caption side by side, centred together; `textWidth` is the room the
// caption gets.
UIButton* WideButton(Node* parent, const std::string& name, const std::string& face, const std::string& icon,
                     const std::string& caption, Vec2 pos, Vec2 size, float textSize, float textWidth,
                     std::function<void()> onClick) {
  // The button's own caption stays empty because icon and text are placed by hand below.
  UIButton* b = ui::Button(parent, name, kUI, face, "", ui::kCenter, pos, size, std::move(onClick));
  float iconSize = size.y * 0.5f;
  float gap = 14;
  // Left edge of the icon, gap and text taken as one block centred on 0. For Play, 150 high with
  // textWidth 170: the icon is 75, left is -(75 + 14 + 170) / 2 = -129.5, the icon centre -92 and
  // the text centre 44.5, so the text ends at 129.5. A caption wider than textWidth does not move
  // the block, so the width has to be chosen for each caption.
  float left = -(iconSize + gap + textWidth) / 2;
  UIImage* img = ui::Image(b->node(), "icon", kUI, icon, ui::kCenter, {left + iconSize / 2, 3}, {iconSize, iconSize});
  img->preserveAspect = true;
  // The icon stays out of hit testing, which leaves presses to the button face behind it.
  img->raycastTarget = false;
  UIText* t = Label(b->node(), "Text", caption, textSize, kInk, ui::kCenter,
                    {left + iconSize + gap + textWidth / 2, 4}, {textWidth, size.y - 20});
  Outline(t);
  return b;
}

// A round icon button on the top bar with a small caption under it.
UIButton* BarButton(Node* parent, const std::string& name, const std::string& icon, Vec2 pos,
                    std::function<void()> onClick) {
  return ui::IconButton(parent, name, kUI, icon, ui::kLeft, pos, {84, 84}, std::move(onClick));
}

void BuildStartScene() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  // The button lambdas below keep this raw pointer, so they may run only while the component
  // exists.
  auto* scene = e.CreateNode("StartScene")->AddComponent<StartScene>();
  scene->node()->AddComponent<NativeAdsComponent>()->offsetY = kNativeAdOffsetY;

  // 120 high and centred 60 below the top anchor, so the bar sits flush with the screen edge.
  UIImage* bar = ui::Image(canvas, "top_bar", kUI, "top_bar", ui::kTop, {0, -60}, {720, 120});
  bar->raycastTarget = true;
  // Centred at 150 with a width of 300, the group begins at the bar's left edge. Its 84-wide
  // buttons stand 94 apart, which leaves 10 between them.
  scene->ndLeftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {150, 0}, {300, 100});
  BarButton(scene->ndLeftTop, "SettingClicked", "icon_settings", {56, 2}, [scene] { scene->SettingClicked(); });
  BarButton(scene->ndLeftTop, "SkinClicked", "icon_skin", {150, 2}, [scene] { scene->SkinClicked(); });
  // Created without a handler because the handler needs the ShareComponent, which can only be
  // added once the button's node exists.
  auto* share = BarButton(scene->ndLeftTop, "ShareClicked", "icon_share", {244, 2}, nullptr);
  auto* shareComponent = share->node()->AddComponent<ShareComponent>();
  share->onClick = [shareComponent] {
    ButtonSound();
    shareComponent->ShareClicked();
  };

  // The balance on the right of the bar.
  UIImage* pill = ui::Sliced(bar->node(), "ndDiamonds", kUI, "panel_dark", ui::kRight, {-120, 2}, {200, 64});
  pill->color.a = 0.45f;
  pill->raycastTarget = false;
  ui::Image(pill->node(), "icon", kUI, "diamond", ui::kLeft, {36, 0}, {48, 48})->raycastTarget = false;
  // The "0" here and the "Level 1" below are placeholders that Start overwrites.
  scene->lblDiamonds = Label(pill->node(), "lblDiamonds", "0", 32, kInk, ui::kCenter, {24, 2}, {120, 48});
  Outline(scene->lblDiamonds, 2);

  UIImage* logo = ui::NativeImage(canvas, "logo", kUI, "logo", ui::kCenter, {0, 300}, 1.2f);
  logo->raycastTarget = false;
  UIText* title = Label(canvas, "lblTitle", "Corvale", 96, kInk, ui::kCenter, {0, 60}, {640, 130});
  title->outlineColor = kDarkInk;
  title->outlineWidth = 5;

  UIImage* levelTag = ui::Sliced(canvas, "ndLevel", kUI, "panel_dark", ui::kCenter, {0, -50}, {260, 64});
  levelTag->color.a = 0.35f;
  levelTag->raycastTarget = false;
  scene->lblLevel = Label(levelTag->node(), "lblLevel", "Level 1", 34, kInk, ui::kCenter, {0, 2}, {240, 52});

  WideButton(canvas, "PlayClicked", "btn_green", "icon_play", "Play", {0, -190}, {440, 150}, 64, 170,
             [scene] { scene->PlayClicked(); });
  // The pair sits at -150 and 150 with a width of 280, covering -290 to -10 and 10 to 290, so 20
  // stays free in the middle. Widening one means moving both.
  WideButton(canvas, "LevelClicked", "btn_blue", "icon_levels", "Levels", {-150, -365}, {280, 116}, 36, 150,
             [scene] { scene->LevelClicked(); });
  WideButton(canvas, "ChallengeClicked", "btn_orange", "icon_challenge", "Challenge", {150, -365}, {280, 116}, 32,
             180, [scene] { scene->ChallengeClicked(); });
}

// Challenge levels are not open yet: a friendly note and the way back.
void BuildChallengeLobby() {
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  UIImage* bar = ui::Image(canvas, "top_bar", kUI, "top_bar", ui::kTop, {0, -60}, {720, 120});
  bar->raycastTarget = true;
  Node* leftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {110, 0}, {220, 100});
  leftTop->AddComponent<TopUI>();
  // Wired in two steps like the share button, since BackComponent lives on the button's own node.
  auto* back = BarButton(leftTop, "OnBackClicked", "icon_back", {56, 2}, nullptr);
  auto* backComponent = back->node()->AddComponent<BackComponent>();
  back->onClick = [backComponent] { backComponent->OnBackClicked(); };
  Outline(Label(bar->node(), "lblTitle", "Challenge", 46, kInk, ui::kCenter, {0, 4}, {360, 70}));

  UIImage* panel = ui::Sliced(canvas, "panel", kUI, "panel", ui::kCenter, {0, 60}, {600, 560});
  panel->raycastTarget = false;
  ui::Image(panel->node(), "icon", kUI, "icon_challenge", ui::kCenter, {-90, 150}, {140, 140})->raycastTarget = false;
  ui::Image(panel->node(), "iconCreate", kUI, "icon_create", ui::kCenter, {90, 150}, {140, 140})->raycastTarget = false;
  Label(panel->node(), "lblTitle", "Challenge levels are coming", 40, kDarkInk, ui::kCenter, {0, 10}, {540, 60});
  UIText* info = ui::Text(panel->node(), "lblInfo", "Soon you can play boards that other players made, and build your own.", 30,
                          kDarkInk, ui::kCenter, {0, -60}, {500, 80});
  info->wrap = true;
  ui::Button(panel->node(), "OnHomeClicked", kUI, "btn_green", "Home", ui::kBottom, {0, 80}, {280, 100}, [] {
    ButtonSound();
    Engine::Get().LoadScene(StartScene::kSceneName);
  });
}
// There is no launcher in this game: its selection screen is the home screen.
class GoHome : public Component {
 public:
  // The jump waits for Start, so the builder has returned before another scene is asked for.
  void Start() override { Engine::Get().LoadScene(StartScene::kSceneName); }
};

// A camera and one node are enough, as this scene leaves for home as soon as GoHome starts.
void BuildSelectScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Engine::Get().CreateNode("SelectScene")->AddComponent<GoHome>();
}
}  // namespace

// Has to run before the first LoadScene of any of these names.
void StartScene::RegisterScenes() {
  Engine& e = Engine::Get();
  e.RegisterScene(kSceneName, BuildStartScene);
  e.RegisterScene("EditorLevelScene", BuildChallengeLobby);
  e.RegisterScene("SelectScene", BuildSelectScene);
}

void StartScene::Start() {
  // Lowers the group relative to where the builder put it, so it must happen once per built scene;
  // a second run would lower it again.
  if (Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  // Back home, no challenge level is being played.
  LevelMan::Instance()->playingChallenge = false;
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
  // OnDestroy removes the banner with the same "bottom" key, so the two must stay equal.
  AdsManager::Instance()->ShowBannerAd("bottom");
  NetworkCheckComponent::PopIfOffline();
  AudioPlayer* audio = AudioPlayer::Instance();
  // Coming home with the music already running does not restart the track. OnDestroy stops effects
  // but not music, so the tune carries over into the next scene.
  if (!audio->IsMusicPlaying()) audio->PlayMusicByKey("bg", true);

  lblLevel->text = "Level " + std::to_string(PlayerMan::Instance()->GetLevel());
  // The label is filled directly first, because the listener registered next reports only later
  // changes.
  ShowDiamonds(PlayerMan::Instance()->GetDiamonds());
  TTEventDispatcher::Instance()->AddEventListener(Constant::UpdateDiamonds, this, &StartScene::OnUpdateDiamonds);
}

// Unsubscribing matters most here: the dispatcher was given this component as its target and must
// not call it after it is gone.
void StartScene::OnDestroy() {
  // Only managers that exist: nothing is created while a scene is torn down.
  if (TTEventDispatcher::HasInstance()) TTEventDispatcher::Instance()->RemoveAllEventListenersWithTarget(this);
  if (AdsManager::HasInstance()) AdsManager::Instance()->RemoveBannerAd("bottom");
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->StopAllEffects();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
}

void StartScene::OnUpdateDiamonds(const std::any& data) {
  // The pointer form of any_cast gives null for a payload of another type, so such an event is
  // ignored where the reference form would throw.
  if (auto* update = std::any_cast<DiamondsUpdate>(&data)) ShowDiamonds(update->diamonds);
}

// Used by both Start and the event listener, so the first value and later ones are formatted
// alike.
void StartScene::ShowDiamonds(int diamonds) { lblDiamonds->text = Utils::GetCommaNum(diamonds, true); }

void StartScene::PlayClicked() {
  ButtonSound();
  // The level is read at the press, not when the screen opened, and is stored before the scene
  // change so the game scene finds it in place.
  GameMan::Instance()->currentLevel = PlayerMan::Instance()->GetLevel();
  Engine::Get().LoadScene("GameScene");
}

void StartScene::LevelClicked() {
  ButtonSound();
  Engine::Get().LoadScene("LevelScene");
}

void StartScene::ChallengeClicked() {
  ButtonSound();
  // RegisterScenes in this file ties this name to BuildChallengeLobby.
  Engine::Get().LoadScene("EditorLevelScene");
}

void StartScene::SkinClicked() {
  ButtonSound();
  CorvaleSkinComponent::CreateAndPop(ItemType::SKIN);
}

void StartScene::SettingClicked() {
  ButtonSound();
  OpenSettings();
}

// Needs no StartScene instance, and plays no sound itself; SettingClicked adds the click before
// calling it.
void StartScene::OpenSettings() { CorvaleSettingComponent::CreateAndPop(); }

/*
 * Builds the home scene and handles its buttons and lifetime. BuildStartScene lays out the top
 * bar, the tab bar and the masked pages between them, then lets a builder fill each page; the
 * widgets that change later are stored in the StartScene component. Start writes the player's
 * level, progress and skins into them and subscribes to skin changes, which OnDestroy undoes.
 * Clicks load another scene or pop a dialog over this one. SelectScene is registered as well, and
 * its one component loads home at once.
 */
#include "home/StartScene.h"

#include "flow/GameMan.h"
#include "flow/HomeWidgets.h"
#include "flow/LevelBottomTabs.h"
#include "flow/LevelMan.h"
#include "player/CorvaleSkinComponent.h"
#include "player/DiamondsComponent.h"
#include "player/ItemCount.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/CorvaleSettingComponent.h"
#include "services/CrossProm.h"
#include "services/DialogManager.h"
#include "services/NativeAdsComponent.h"
#include "services/NetworkCheckComponent.h"
#include "services/ShareManager.h"
#include "services/TTEventDispatcher.h"
#include "services/Utils.h"

namespace {
using namespace rt;

using namespace home;

// The home screen's native-ad slot, below the buttons.
constexpr int kNativeAdOffsetY = -520;
// The top_bar image is placed with the same height written out, so the two have to change
// together.
constexpr float kTopBarHeight = 120;
// Room at the bottom for the banner ad (as tall on every screen), and the tab bar above it.
constexpr float kBannerRoom = 100;
constexpr float kTabBarHeight = 150;
// 100 + 150 = 250, the height above the bottom edge at which the pages begin.
constexpr float kTabBarTop = kBannerRoom + kTabBarHeight;

// A round icon button on the top bar with a small caption under it.
UIButton* BarButton(Node* parent, const std::string& name, const std::string& icon, Vec2 pos,
                    std::function<void()> onClick) {
  return ui::IconButton(parent, name, kUIAtlas, icon, ui::kLeft, pos, {84, 84}, std::move(onClick));
}

// The home page: the picture, the name, the level to play, and the ways into the game.
void BuildHomePage(StartScene* scene, Node* page) {
  UIImage* logo = ui::NativeImage(page, "logo", kUIAtlas, "logo", ui::kCenter, {0, 250}, 0.95f);
  logo->raycastTarget = false;
  UIText* title = Label(page, "lblTitle", "Corvale", 88, kInk, ui::kCenter, {0, 40}, {600, 120});
  title->outlineColor = kDarkInk;
  title->outlineWidth = 5;

  UIImage* levelTag = ui::Sliced(page, "ndLevel", kUIAtlas, "panel_dark", ui::kCenter, {0, -58}, {260, 64});
  levelTag->color.a = 0.35f;
  levelTag->raycastTarget = false;
  // The text is a placeholder until Start writes the player's level.
  scene->lblLevel = Label(levelTag->node(), "lblLevel", "Level 1", 34, kInk, ui::kCenter, {0, 2}, {240, 52});

  WideButton(page, "PlayClicked", "btn_green", "icon_play", "Play", {0, -178}, {420, 140}, 60, 160,
             [scene] { scene->PlayClicked(); });
  WideButton(page, "LevelClicked", "btn_blue", "icon_levels", "Levels", {-150, -338}, {280, 110}, 36, 150,
             [scene] { scene->LevelClicked(); });
  WideButton(page, "ChallengeClicked", "btn_orange", "icon_challenge", "Challenge", {150, -338}, {280, 110}, 32, 180,
             [scene] { scene->ChallengeClicked(); });

  // The maker's other apps, beside the picture; it hides itself when there is nothing to show.
  scene->crossProm = CrossProm::Create(page, "CrossProm", ui::kCenter, {280, 334}, {116, 116});
  // The caption is a child of the cross-promotion node, so it disappears together with it.
  Outline(Label(scene->crossProm->node(), "lblMoreGames", Localization::Get("cross_more_games"), 20, kInk, ui::kBottom,
                {0, -18}, {140, 30}),
          2);
}

// The order matters: the component must exist before the callbacks capture it, and the tabs must
// exist before the page builders, which take their nodes from tabs->ndPages.
void BuildStartScene() {
  Engine& e = Engine::Get();
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = e.CreateNode("StartScene")->AddComponent<StartScene>();
  scene->node()->AddComponent<NativeAdsComponent>()->offsetY = kNativeAdOffsetY;

  // Pages between the two bars, one page wide: on a wide screen the neighbours stay hidden.
  Node* pages = ui::Fill(canvas, "ndPages");
  // The horizontal anchors coincide, so the width is exactly 720, while the vertical ones span the
  // canvas and sizeDelta takes 120 + 250 = 370 off its height. The shift of (250 - 120) / 2 = 65
  // centres the rest between the bars: on a canvas 1280 high the pages are 910 high and run from
  // 250 to 1160, which leaves 120 for the top bar.
  auto* pagesRect = pages->GetComponent<RectTransform>();
  pagesRect->anchorMin = {0.5f, 0};
  pagesRect->anchorMax = {0.5f, 1};
  pagesRect->sizeDelta = {720, -(kTopBarHeight + kTabBarTop)};
  pages->localPosition = {0, (kTabBarTop - kTopBarHeight) / 2, 0};
  pages->AddComponent<UIMask>();

  UIImage* bar = ui::Image(canvas, "top_bar", kUIAtlas, "top_bar", ui::kTop, {0, -60}, {720, 120});
  // The bar takes the taps that fall between its buttons, so they don't reach what lies behind it.
  bar->raycastTarget = true;
  scene->ndLeftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {150, 0}, {300, 100});
  BarButton(scene->ndLeftTop, "SettingClicked", "icon_settings", {56, 2}, [scene] { scene->SettingClicked(); });
  BarButton(scene->ndLeftTop, "SkinClicked", "icon_skin", {150, 2}, [scene] { scene->SkinClicked(); });
  // Created without a handler, because the handler needs the ShareComponent that is added to the
  // button's own node just below.
  auto* share = BarButton(scene->ndLeftTop, "ShareClicked", "icon_share", {244, 2}, nullptr);
  auto* shareComponent = share->node()->AddComponent<ShareComponent>();
  share->onClick = [shareComponent] {
    ButtonSound();
    shareComponent->ShareClicked();
  };
  // The hint counter and the balance on the right of the bar.
  scene->hintCount = ItemCount::CreatePill(bar->node(), "btnHintCount", ItemType::HINT, ui::kRight, {-322, 2});
  scene->ndDiamonds = DiamondsComponent::Create(bar->node(), ui::kRight, {-134, 2});

  // The tab bar over the room kept for the bottom banner.
  UIImage* tabBg = ui::Sliced(canvas, "bottom_bar", kUIAtlas, "bottom_bar", ui::kBottom, {0, (kTabBarTop + 16) / 2},
                              {720, kTabBarTop + 16});
  auto* tabBgRect = tabBg->node()->GetComponent<RectTransform>();
  // Anchored to both sides with no extra width, so the background fills the full width of a wide
  // screen although the tabs and pages stay 720 wide.
  tabBgRect->anchorMin = {0, 0};
  tabBgRect->anchorMax = {1, 0};
  tabBgRect->sizeDelta = {0, kTabBarTop + 16};
  tabBg->raycastTarget = true;
  // Centred at 100 + 75 = 175, the tabs take up 100 to 250 and leave the banner's room below them
  // free.
  Node* tabArea = ui::Rect(canvas, "ndTabs", ui::kBottom, {0, kBannerRoom + kTabBarHeight / 2}, {720, kTabBarHeight});
  // The tabs must be listed in the order of StartScene::Page, because the page builders below pick
  // their nodes from ndPages by that enum.
  scene->tabs = LevelBottomTabs::Create(tabArea, pages,
                                        {{"ShopTab", "icon_shop", Localization::Get("tab_shop")},
                                         {"SkinsTab", "icon_skin", Localization::Get("tab_skins")},
                                         {"HomeTab", "icon_home", Localization::Get("tab_home")},
                                         {"LevelsTab", "icon_levels", Localization::Get("tab_levels")},
                                         {"ChallengeTab", "icon_challenge", Localization::Get("tab_challenge")}},
                                        kTabBarHeight);

  scene->BuildShopPage(scene->tabs->ndPages[StartScene::kShopPage]);
  scene->BuildSkinsPage(scene->tabs->ndPages[StartScene::kSkinsPage]);
  BuildHomePage(scene, scene->tabs->ndPages[StartScene::kHomePage]);
  scene->BuildLevelsPage(scene->tabs->ndPages[StartScene::kLevelsPage]);
  scene->BuildChallengePage(scene->tabs->ndPages[StartScene::kChallengePage]);
}

// There is no launcher in this game: its selection screen is the home screen.
class GoHome : public Component {
 public:
  // The jump waits for Start, when SelectScene has been built, instead of asking for another scene
  // from inside the builder.
  void Start() override { Engine::Get().LoadScene(StartScene::kSceneName); }
};

void BuildSelectScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Engine::Get().CreateNode("SelectScene")->AddComponent<GoHome>();
}
}  // namespace

// Only stores the builders under their names; the nodes are made when a scene is loaded.
void StartScene::RegisterScenes() {
  Engine& e = Engine::Get();
  e.RegisterScene(kSceneName, BuildStartScene);
  e.RegisterScene("SelectScene", BuildSelectScene);
}

// Runs on nodes that BuildStartScene has already made; it relies on ndLeftTop and lblLevel being
// set.
void StartScene::Start() {
  if (Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  // Back home, no challenge level is being played.
  LevelMan::Instance()->ChooseNormalLevel();
  AnalyseManager::Instance()->SetTrackValue("Scene", kSceneName);
  // Paired with RemoveBannerAd in OnDestroy, which has to use the same "bottom" key.
  AdsManager::Instance()->ShowBannerAd("bottom");
  NetworkCheckComponent::PopIfOffline(GameMan::Instance()->showedNetwork);
  AudioPlayer* audio = AudioPlayer::Instance();
  // Music that is already playing carries on, so coming home from another scene doesn't restart
  // it.
  if (!audio->IsMusicPlaying()) audio->PlayMusicByKey("bg", true);

  lblLevel->text = "Level " + std::to_string(PlayerMan::Instance()->GetLevel());
  RefreshLevels();
  // The direct call shows the skins worn now; the listener below covers changes made while the
  // screen is open, such as in the skin dialog. It is registered with this object as its target
  // and must be removed in OnDestroy, or the dispatcher would call into a destroyed scene.
  RefreshSkins();
  TTEventDispatcher::Instance()->AddEventListener(Constant::UpdateSkin, this, &StartScene::RefreshSkins);
}

void StartScene::OnDestroy() {
  // Only managers that exist: nothing is created while a scene is torn down.
  if (TTEventDispatcher::HasInstance()) TTEventDispatcher::Instance()->RemoveAllEventListenersWithTarget(this);
  if (AdsManager::HasInstance()) AdsManager::Instance()->RemoveBannerAd("bottom");
  if (AudioPlayer::HasInstance()) AudioPlayer::Instance()->StopAllEffects();
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
}

// Also run by the Play button on the levels page. The level is read at the tap and stored in
// GameMan before the scene change, so the game scene can find it there.
void StartScene::PlayClicked() {
  ButtonSound();
  GameMan::Instance()->currentLevel = PlayerMan::Instance()->GetLevel();
  Engine::Get().LoadScene("GameScene");
}

// Shared with the button for all levels on the levels page, as ChallengeClicked is with the
// challenge page.
void StartScene::LevelClicked() {
  ButtonSound();
  Engine::Get().LoadScene("LevelScene");
}

void StartScene::ChallengeClicked() {
  ButtonSound();
  Engine::Get().LoadScene("EditorLevelScene");
}

void StartScene::SkinClicked() {
  ButtonSound();
  CorvaleSkinComponent::CreateAndPop(ItemType::SKIN);
}

// Opens the same dialog as SkinClicked; the item type alone picks the set, and the wolf's skins go
// under EGG_SKIN.
void StartScene::WolfSkinClicked() {
  ButtonSound();
  CorvaleSkinComponent::CreateAndPop(ItemType::EGG_SKIN);
}

void StartScene::SettingClicked() {
  ButtonSound();
  OpenSettings();
}

// Needs no StartScene object, so other screens can call it. It plays no sound; that is left to the
// button handler, as in SettingClicked.
void StartScene::OpenSettings() { CorvaleSettingComponent::CreateAndPop(); }

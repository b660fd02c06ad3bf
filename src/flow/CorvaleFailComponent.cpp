/*
 * Builds the dialog for a lost level and handles the ways out of it: retry, skip after a reward
 * video, home or close. A second video pays diamonds and leaves the dialog open. CreateAndPop
 * registers and creates the view, fills it through InitWith and then pops it up. Two flags tie the
 * handlers together: isClaiming blocks the buttons while a video or its diamond effect is running,
 * and bannerShown_ records that a banner is still to be removed.
 */
#include "flow/CorvaleFailComponent.h"

#include <string>

#include "config/ConfigTypes.h"
#include "config/GamePrefix.h"
#include "flow/GameMan.h"
#include "player/DiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/Utils.h"

namespace {
using namespace rt;
constexpr Color kInk = Color::Rgb(58, 45, 42);
constexpr Color kSoftInk = Color::Rgb(120, 96, 80);
constexpr Color kLossRed = Color::Rgb(196, 72, 52);
constexpr Color kWhite = Color::Rgb(255, 255, 255);
constexpr Color kFrameTint = Color::Rgb(246, 226, 190);
constexpr float kPanelW = 640, kPanelH = 880;

UIText* Caption(Node* parent, const std::string& name, const std::string& text, float size, Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, text, size, kWhite, ui::kCenter, pos, box);
  t->bold = true;
  t->outlineColor = Color::Rgb(0, 0, 0, 100);
  t->outlineWidth = 2;
  return t;
}

UIImage* Icon(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite, Vec2 anchor,
              Vec2 pos, float side) {
  UIImage* img = ui::Image(parent, name, atlas, sprite, anchor, pos, {side, side});
  // The box is square, so a sprite of another shape keeps its proportions inside it. Touches are
  // left to the button that holds the icon.
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

Node* BuildFailView(Node* parent) {
  Node* root = ui::Fill(parent, "FailView");
  auto* dlg = root->AddComponent<CorvaleFailComponent>();

  DiamondsComponent* counter = DiamondsComponent::Create(root, ui::kTop, {0, -160});
  // Opaque: the scene's own counters sit right below it.
  if (UIImage* plate = counter ? counter->node()->GetComponent<UIImage>() : nullptr) plate->color.a = 1;

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, -30}, {kPanelW, kPanelH})->node();
  UIText* level = ui::Text(panel, "lblLevel", "", 34, kSoftInk, ui::kTop, {0, -58}, {440, 46});
  level->bold = true;
  UIText* title = ui::Text(panel, "lblTitle", Localization::Get("fail_title"), 58, kLossRed, ui::kTop, {0, -116},
                           {kPanelW - 200, 76});
  title->bold = true;
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-50, -50}, {68, 68},
                 [dlg] { dlg->OnCloseClicked(); });

  // The wolf that got through, in the player's wolf skin.
  UIImage* frame = ui::Sliced(panel, "ndWolf", kUIAtlas, "panel", ui::kTop, {0, -258}, {200, 180});
  frame->color = kFrameTint;
  frame->raycastTarget = false;
  UIImage* wolf = Icon(frame->node(), "spWolf", kSkinsAtlas, "wolf_skin_1", ui::kCenter, {0, 0}, 150);
  // Replaces the default sprite set above. The wolf's skin is looked up under the item type
  // EGG_SKIN.
  Utils::UpdateSkin(wolf, PlayerMan::Instance()->GetCurrentSkinId(ItemType::EGG_SKIN), ItemType::EGG_SKIN);

  UIText* info =
      ui::Text(panel, "lblInfo", Localization::Get("fail_info"), 36, kInk, ui::kTop, {0, -400}, {kPanelW - 100, 90});
  info->wrap = true;

  // The button rows are placed by their centres from the panel's bottom edge: this one covers 300
  // to 404, skip 178 to 282, and home and retry 44 to 156.
  UIButton* video = ui::Button(panel, "WatchAdsClaimClicked", kUIAtlas, "btn_orange", "", ui::kBottom, {0, 352},
                               {470, 104}, [dlg] { dlg->WatchAdsClaimClicked(); });
  Icon(video->node(), "video", kUIAtlas, "video", ui::kLeft, {62, 2}, 60);
  UIText* caption = Caption(video->node(), "lblWatchAdsDiamondsText", "", 40, {36, 4}, {330, 62});

  UIButton* skip = ui::Button(panel, "OnSkipClicked", kUIAtlas, "btn_blue", "", ui::kBottom, {0, 230}, {470, 104},
                              [dlg] { dlg->OnSkipClicked(); });
  Icon(skip->node(), "video", kUIAtlas, "video", ui::kLeft, {62, 2}, 60);
  Caption(skip->node(), "Text", Localization::Get("result_skip"), 40, {36, 4}, {330, 62});

  UIButton* home = ui::Button(panel, "HomeClicked", kUIAtlas, "btn_blue", "", ui::kBottom, {-176, 100}, {124, 112},
                              [dlg] { dlg->HomeClicked(); });
  Icon(home->node(), "icon", kUIAtlas, "icon_home", ui::kCenter, {0, 4}, 70);
  UIButton* retry = ui::Button(panel, "OnRestartClicked", kUIAtlas, "btn_green", "", ui::kBottom, {70, 100}, {320, 112},
                               [dlg] { dlg->OnRestartClicked(); });
  Caption(retry->node(), "Text", Localization::Get("result_retry"), 46, {-22, 4}, {200, 70});
  Icon(retry->node(), "icon", kUIAtlas, "icon_retry", ui::kRight, {-52, 4}, 60);

  // These two labels are created empty, because their texts need values that InitWith formats in
  // later.
  dlg->lblLevel = level;
  dlg->lblWatchAdsDiamondsText = caption;
  // The counter may be null, and then there is no target node for the diamond effect.
  dlg->endEffect = counter ? counter->node()->Find("spDiamond") : nullptr;
  return root;
}
}  // namespace

void CorvaleFailComponent::RegisterTemplate() {
  Resources::RegisterTemplate(GamePath(kViewPath), BuildFailView);
  CorvaleSuccessComponent::RegisterTemplate();
}

CorvaleFailComponent* CorvaleFailComponent::CreateAndPop(int levelId, std::function<void()> restart) {
  // Runs before every creation, so registering the same path again has to be harmless.
  RegisterTemplate();
  auto* dlg = CreateView<CorvaleFailComponent>(kViewPath);
  if (!dlg) {
    // Without a view there is no retry button to press, so the level restarts at once and the
    // player is not left stuck. The caller gets null in that case.
    if (restart) restart();
    return nullptr;
  }
  dlg->InitWith(levelId, std::move(restart));
  dlg->Popup();
  return dlg;
}

void CorvaleFailComponent::InitWith(int id, std::function<void()> restart) {
  levelId = id;
  restartCallback = std::move(restart);
  if (lblLevel) lblLevel->text = Localization::Format("result_level", levelId);
  if (lblWatchAdsDiamondsText)
    lblWatchAdsDiamondsText->text =
        Localization::Format("multi_diamonds_title", Constant::MultiDiamondsRange[0], Constant::MultiDiamondsRange[1]);
  AudioPlayer::Instance()->PlaySound("fail");
  CorvaleSuccessComponent::ShowBanner();
  bannerShown_ = true;
}

void CorvaleFailComponent::OnRestartClicked() {
  // Presses are ignored while a claim is running and once the node has been destroyed. The other
  // button handlers start with the same test.
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  OnRestart();
}

void CorvaleFailComponent::OnRestart() {
  if (node()->destroyed()) return;
  // Copied first, because closing may destroy this object and the member with it. The copy can
  // still be called afterwards.
  auto restart = restartCallback;
  Close();
  if (restart) restart();
}

void CorvaleFailComponent::OnSkipClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  // Set before the video is requested, so a second press cannot ask for another one.
  isClaiming = true;
  NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo(kSkipVideo, [this, self](bool rewarded) {
    // The dialog may be gone by the time the video ends, so `self` is tested before any member is
    // touched.
    if (!self) return;
    if (!rewarded) {
      // Without the reward the dialog stays open and its buttons work again. With it the flag
      // stays set, since the dialog closes.
      isClaiming = false;
      return;
    }
    LogInfo("CorvaleFailComponent: level " + std::to_string(levelId) + " skipped");
    // Nothing of this object is used after Close; the level id was logged before it.
    Close();
    GameMan::Instance()->SkipLevel();
  });
}

void CorvaleFailComponent::WatchAdsClaimClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  isClaiming = true;
  NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndGetRandomDiamonds(kDiamondsVideo, [this, self](int n) {
    if (!self) return;
    LogInfo("CorvaleFailComponent: video diamonds " + std::to_string(n));
    Node* from = lblWatchAdsDiamondsText ? lblWatchAdsDiamondsText->node() : nullptr;
    // The buttons come back only when the effect calls its end action. There is no separate branch
    // for a video without a reward: whatever `n` is, it goes through here.
    ShowClaimAnim(CorvaleSuccessComponent::EffectPosition(node(), from), n, [this] { isClaiming = false; });
  });
}

void CorvaleFailComponent::OnCloseClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  Close();
}

void CorvaleFailComponent::HomeClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  // Closing first takes the banner down before the home scene is loaded.
  Close();
  CorvaleSuccessComponent::LoadHome();
}

void CorvaleFailComponent::ShowClaimAnim(Vec3 start, int rewardDiamonds, std::function<void()> endAction) {
  CorvaleSuccessComponent::PlayClaimAnim(this, endEffect, diamondTemplate, start, rewardDiamonds, kDiamondsVideo,
                                         std::move(endAction));
}

void CorvaleFailComponent::Close() {
  if (bannerShown_) {
    // Cleared before the removal, so that OnDestroy, which may follow, does not remove the banner
    // a second time.
    bannerShown_ = false;
    CorvaleSuccessComponent::RemoveBanner();
  }
  DialogComponent::Close();
}

void CorvaleFailComponent::OnDestroy() {
  // The flag is still set here only when the dialog is destroyed without Close, for example
  // together with its scene. The ads manager may already be gone at shutdown, hence the question
  // before it is used.
  if (bannerShown_ && AdsManager::HasInstance()) CorvaleSuccessComponent::RemoveBanner();
  bannerShown_ = false;
}

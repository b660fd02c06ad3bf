/*
 * Runs the dialog after a won level and holds the claim animation, banner and home helpers that
 * result dialogs share. CreateAndPop builds the view, InitWith switches it between first win and
 * replay, and the buttons then drive it. Next leads through the payment flight, a skin on trial or
 * a free skin offer, and ends in Finish, which closes and runs the continuation. isClaiming blocks
 * the buttons while a claim is under way, and answers that arrive later check a node reference
 * before touching the dialog.
 */
#include "flow/CorvaleSuccessComponent.h"

#include <memory>
#include <string>

#include "config/ConfigTypes.h"
#include "config/GamePrefix.h"
#include "flow/GameMan.h"
#include "player/CoinsManager.h"
#include "player/CorvaleMultiAnim.h"
#include "player/CorvalePurchaseSkinComponent.h"
#include "player/DiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/Constant.h"

namespace {
using namespace rt;
constexpr Color kInk = Color::Rgb(58, 45, 42);
constexpr Color kSoftInk = Color::Rgb(120, 96, 80);
constexpr Color kWhite = Color::Rgb(255, 255, 255);
constexpr Color kFrameTint = Color::Rgb(246, 226, 190);
constexpr float kPanelW = 640, kPanelH = 840;

UIText* Caption(Node* parent, const std::string& name, const std::string& text, float size, Vec2 anchor, Vec2 pos,
                Vec2 box) {
  UIText* t = ui::Text(parent, name, text, size, kWhite, anchor, pos, box);
  t->bold = true;
  t->outlineColor = Color::Rgb(0, 0, 0, 100);
  t->outlineWidth = 2;
  return t;
}

UIImage* Icon(Node* parent, const std::string& name, const std::string& sprite, Vec2 anchor, Vec2 pos, float side) {
  UIImage* img = ui::Image(parent, name, kUIAtlas, sprite, anchor, pos, {side, side});
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

// The multiplier bar: five bands from X5 to X20 and the indicator sliding over them.
Node* BuildMultiBar(Node* panel) {
  Node* bar = ui::Rect(panel, "ndMultiBar", ui::kTop, {0, -478}, {300, 40});
  const Color bands[] = {Color::Rgb(132, 190, 96), Color::Rgb(96, 176, 214), Color::Rgb(178, 122, 214),
                         Color::Rgb(240, 168, 64), Color::Rgb(232, 92, 76)};
  // Centres run from -120 to 120 in steps of 60; with bands 60 wide they cover -150 to 150, the
  // full 300 of the bar.
  for (int i = 0; i < 5; ++i)
    ui::Solid(bar, "band" + std::to_string(i), bands[i], ui::kCenter, {-120.0f + i * 60, 0}, {60, 28})->raycastTarget =
        false;
  ui::Text(bar, "lblLow", "X" + std::to_string(Constant::MultiClaimRange[0]), 28, kInk, ui::kLeft, {-40, 0}, {70, 36})
      ->bold = true;
  ui::Text(bar, "lblHigh", "X" + std::to_string(Constant::MultiClaimRange[1]), 28, kInk, ui::kRight, {44, 0}, {80, 36})
      ->bold = true;
  Node* indicator = ui::Rect(bar, "indicator", ui::kCenter, {0, 0}, {14, 52});
  ui::Solid(indicator, "edge", kInk, ui::kCenter, {0, 0}, {14, 52})->raycastTarget = false;
  ui::Solid(indicator, "fill", kWhite, ui::kCenter, {0, 0}, {6, 44})->raycastTarget = false;
  bar->AddComponent<CorvaleMultiAnim>()->indicator = indicator;
  return bar;
}

Node* BuildSuccessView(Node* parent) {
  Node* root = ui::Fill(parent, "SuccessView");
  auto* dlg = root->AddComponent<CorvaleSuccessComponent>();

  // The balance above the panel: where the claimed diamonds fly to.
  DiamondsComponent* counter = DiamondsComponent::Create(root, ui::kTop, {0, -176});
  // Opaque: the scene's own counters sit right below it.
  if (UIImage* plate = counter ? counter->node()->GetComponent<UIImage>() : nullptr) plate->color.a = 1;

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, -30}, {kPanelW, kPanelH})->node();
  UIText* level = ui::Text(panel, "lblLevel", "", 34, kSoftInk, ui::kTop, {0, -58}, {440, 46});
  level->bold = true;
  UIText* title = ui::Text(panel, "lblTitle", Localization::Get("success_title"), 58, kInk, ui::kTop, {0, -116},
                           {kPanelW - 200, 76});
  title->bold = true;
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-50, -50}, {68, 68},
                 [dlg] { dlg->OnCloseClicked(); });

  Node* stars = ui::Rect(panel, "ndStars", ui::kTop, {0, -236}, {400, 130});
  Icon(stars, "star1", "icon_star", ui::kCenter, {-124, -10}, 96)->node()->localRotation = 14;
  Icon(stars, "star2", "icon_star", ui::kCenter, {0, 6}, 128);
  Icon(stars, "star3", "icon_star", ui::kCenter, {124, -10}, 96)->node()->localRotation = -14;

  UIImage* reward = ui::Sliced(panel, "ndReward", kUIAtlas, "panel", ui::kTop, {0, -376}, {340, 116});
  reward->color = kFrameTint;
  reward->raycastTarget = false;
  Icon(reward->node(), "spDiamond", "diamond", ui::kCenter, {-86, 0}, 78);
  UIText* amount = ui::Text(reward->node(), "lblReward", "+5", 68, kInk, ui::kCenter, {40, 2}, {170, 84});
  amount->bold = true;

  UIText* replay = ui::Text(panel, "ndReplay", Localization::Get("success_replay"), 36, kInk, ui::kTop, {0, -392},
                            {kPanelW - 100, 110});
  replay->wrap = true;

  Node* bar = BuildMultiBar(panel);

  UIButton* video = ui::Button(panel, "WatchAdsClaimClicked", kUIAtlas, "btn_orange", "", ui::kBottom, {0, 244},
                               {470, 112}, [dlg] { dlg->WatchAdsClaimClicked(); });
  Icon(video->node(), "video", "video", ui::kLeft, {62, 2}, 62);
  UIText* caption = Caption(video->node(), "lblWatchAdsDiamondsText", "", 40, ui::kCenter, {36, 4}, {330, 64});

  UIButton* home = ui::Button(panel, "HomeClicked", kUIAtlas, "btn_blue", "", ui::kBottom, {-176, 100}, {124, 112},
                              [dlg] { dlg->HomeClicked(); });
  Icon(home->node(), "icon", "icon_home", ui::kCenter, {0, 4}, 70);
  UIButton* next = ui::Button(panel, "OnNextClicked", kUIAtlas, "btn_green", "", ui::kBottom, {70, 100}, {320, 112},
                              [dlg] { dlg->OnNextClicked(); });
  Caption(next->node(), "Text", Localization::Get("result_next"), 46, ui::kCenter, {-22, 4}, {200, 70});
  Icon(next->node(), "icon", "icon_next", ui::kRight, {-52, 4}, 60);

  dlg->lblLevel = level;
  dlg->ndReward = reward->node();
  dlg->lblReward = amount;
  dlg->ndReplay = replay->node();
  dlg->ndMultiBar = bar;
  dlg->lblWatchAdsDiamondsText = caption;
  dlg->startEffect = amount->node();
  // Without a counter this stays null, and PlayClaimAnim then uses the start point as the target.
  dlg->endEffect = counter ? counter->node()->Find("spDiamond") : nullptr;
  return root;
}

Node* BuildResultDiamond(Node* parent) {
  UIImage* gem = ui::Image(parent, "ResultDiamond", kUIAtlas, "diamond", ui::kCenter, {0, 0}, {60, 60});
  gem->preserveAspect = true;
  gem->raycastTarget = false;
  return gem->node();
}
}  // namespace

void CorvaleSuccessComponent::RegisterTemplate() {
  Resources::RegisterTemplate(GamePath(kViewPath), BuildSuccessView);
  Resources::RegisterTemplate(GamePath(kDiamondPath), BuildResultDiamond);
}

CorvaleSuccessComponent* CorvaleSuccessComponent::CreateAndPop(int levelId, bool reward, std::function<void()> c) {
  RegisterTemplate();
  auto* dlg = CreateView<CorvaleSuccessComponent>(kViewPath);
  if (!dlg) {
    // Without a dialog the game still goes on.
    if (c) c();
    return nullptr;
  }
  dlg->InitWith(levelId, reward, std::move(c));
  dlg->Popup();
  return dlg;
}

// Fills the view for one of two cases. A first win shows the reward, the multiplier bar and the
// multiplier range; a replay has a diamondCount of 0 and shows the replay text and the range of
// the random amount. The parts are checked for null, so a view lacking some of them still opens.
void CorvaleSuccessComponent::InitWith(int id, bool reward, std::function<void()> c) {
  levelId = id;
  callback = std::move(c);
  hasReward = reward;
  diamondCount = reward ? Constant::PassRewardDiamonds : 0;

  if (lblLevel) lblLevel->text = Localization::Format("result_level", levelId);
  if (ndReward) ndReward->SetActive(hasReward);
  if (ndMultiBar) ndMultiBar->SetActive(hasReward);
  if (ndReplay) ndReplay->SetActive(!hasReward);
  if (lblReward) lblReward->text = "+" + std::to_string(diamondCount);
  if (lblWatchAdsDiamondsText) {
    const auto& range = hasReward ? Constant::MultiClaimRange : Constant::MultiDiamondsRange;
    lblWatchAdsDiamondsText->text =
        Localization::Format(hasReward ? "multi_claim_title" : "multi_diamonds_title", range[0], range[1]);
  }
  // Not tied to the dialog: a quick press of next must not lose the review request.
  Delay(kRateDelay, [] { GameMan::Instance()->ShowRate(); });
  ShowBanner();
  bannerShown_ = true;
}

// isClaiming stays set from here on, as this path ends in Finish; a second press can neither pay
// again nor run the continuation twice. Without a reward there is nothing to fly, so it goes
// straight to AfterClaim.
void CorvaleSuccessComponent::OnNextClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  isClaiming = true;
  if (!hasReward) {
    AfterClaim();
    return;
  }
  claimReason_ = "success_claim";
  // The bare this is enough here: PlayClaimAnim checks its own reference to the dialog before it
  // runs the delayed endAction.
  ShowClaimAnim(EffectPosition(node(), startEffect), diamondCount, [this] { AfterClaim(); });
}

// Asks StoreMan for a random multiplier on a first win and for a random amount on a replay. The
// first case goes on to AfterClaim and so leaves the dialog; the second just clears isClaiming, so
// the player can watch again or press next.
void CorvaleSuccessComponent::WatchAdsClaimClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  isClaiming = true;
  // The answer may come after the dialog has gone, so both handlers test this reference before
  // they touch a member.
  NodeRef self = node()->Ref();
  if (hasReward) {
    StoreMan::Instance()->CheckAndGetRandomMulti(kMultiVideo, [this, self](int multi) {
      if (!self) return;
      if (multi <= 0) {
        isClaiming = false;
        return;
      }
      const int total = multi * diamondCount;
      LogInfo("CorvaleSuccessComponent: multiplier " + std::to_string(multi) + ", paying " +
              std::to_string(total - diamondCount));
      if (lblReward) lblReward->text = std::to_string(total);
      claimReason_ = kMultiVideo;
      ShowClaimAnim(EffectPosition(node(), startEffect), total - diamondCount, [this] { AfterClaim(); });
    });
    return;
  }
  StoreMan::Instance()->CheckAndGetRandomDiamonds(kDiamondsVideo, [this, self](int n) {
    if (!self) return;
    LogInfo("CorvaleSuccessComponent: video diamonds " + std::to_string(n));
    claimReason_ = kDiamondsVideo;
    Node* from = lblWatchAdsDiamondsText ? lblWatchAdsDiamondsText->node() : nullptr;
    // For n of 0 the end action runs at once, so the buttons are freed in that case too.
    ShowClaimAnim(EffectPosition(node(), from), n, [this] { isClaiming = false; });
  });
}

void CorvaleSuccessComponent::OnCloseClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  Close();
}

void CorvaleSuccessComponent::HomeClicked() {
  if (isClaiming || node()->destroyed()) return;
  PlayButtonSound();
  Close();
  LoadHome();
}

// Passes claimReason_ along, so a caller has to set it before this call.
void CorvaleSuccessComponent::ShowClaimAnim(Vec3 start, int rewardDiamonds, std::function<void()> endAction) {
  PlayClaimAnim(this, endEffect, diamondTemplate, start, rewardDiamonds, claimReason_, std::move(endAction));
}

// Settles a trial before any free skin offer, and a trial of type SKIN before one of type
// EGG_SKIN. One pass settles one trial: SettleTrySkin leads to Finish, so a second one keeps its
// id. An id of 0 means no trial, the value SettleTrySkin writes back.
void CorvaleSuccessComponent::AfterClaim() {
  PlayerMan* pm = PlayerMan::Instance();
  if (int id = pm->GetTrySkinId(ItemType::SKIN); id > 0) {
    SettleTrySkin(id, ItemType::SKIN);
    return;
  }
  if (int id = pm->GetTrySkinId(ItemType::EGG_SKIN); id > 0) {
    SettleTrySkin(id, ItemType::EGG_SKIN);
    return;
  }
  AfterCheckTrySkin();
}

// The trial ends whatever the answer: its id goes back to 0, and without a purchase skin 1 is put
// on again. This is done even if the dialog has gone meanwhile; only Finish needs it.
void CorvaleSuccessComponent::SettleTrySkin(int skinId, ItemType type) {
  NodeRef self = node()->Ref();
  CorvalePurchaseSkinComponent::CreateAndPop(skinId, type, [this, self, type](bool bought) {
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetTrySkinId(0, type);
    if (!bought) pm->SetCurrentSkinId(1, type, false);
    if (self) Finish();
  });
}

// ShowNewSkin returns true when it has taken over the callback, which then calls Finish; on false
// Finish runs here. Calling it in both cases would close the dialog under the offer. A tried level
// makes no offer.
void CorvaleSuccessComponent::AfterCheckTrySkin() {
  GameMan* gm = GameMan::Instance();
  if (!gm->tryLevel) {
    NodeRef self = node()->Ref();
    if (gm->ShowNewSkin(levelId, [this, self] {
          if (self) Finish();
        }))
      return;
  }
  Finish();
}

// The continuation is moved into a local first, because Close may destroy the dialog that holds
// it, and it runs after Close, so what it opens or loads meets a closed dialog. Clearing the
// member means it can run once at most.
void CorvaleSuccessComponent::Finish() {
  if (node()->destroyed()) return;
  auto next = std::move(callback);
  callback = nullptr;
  Close();
  if (next) next();
}

// The flag is cleared before the removal, so a repeated Close or the later OnDestroy does not
// remove the banner again.
void CorvaleSuccessComponent::Close() {
  if (bannerShown_) {
    bannerShown_ = false;
    RemoveBanner();
  }
  DialogComponent::Close();
}

void CorvaleSuccessComponent::OnDestroy() {
  // Left with the scene rather than closed: the banner goes all the same.
  if (bannerShown_ && AdsManager::HasInstance()) RemoveBanner();
  bannerShown_ = false;
}

// ---- Shared by both result dialogs ---------------------------------------------------------------

void CorvaleSuccessComponent::PlayClaimAnim(DialogComponent* dialog, Node* endEffect,
                                            const std::string& diamondTemplate, Vec3 start, int rewardDiamonds,
                                            const std::string& reason, std::function<void()> endAction) {
  // A zero reward ends within the call, without flight or delay, so callers must be ready for
  // endAction to run before this returns.
  if (rewardDiamonds == 0) {
    if (endAction) endAction();
    return;
  }
  Node* host = dialog->node();
  NodeRef self = host->Ref();
  auto* coins = host->GetComponent<CoinsManager>();
  if (!coins) {
    coins = host->AddComponent<CoinsManager>();
    coins->Init(kClaimCoins, host, diamondTemplate);
  }
  // Holds copies of the amount and the reason and no pointer to the dialog, so the payment itself
  // does not need it.
  auto pay = [rewardDiamonds, reason] { PlayerMan::Instance()->AddDiamonds(rewardDiamonds, reason, "", 0, true); };
  // The delay is bound to the dialog's node, and the reference is checked again when it fires, so
  // endAction is not run on a dialog that has gone.
  auto finish = [self, endAction] {
    Delay(
        kClaimEndWait,
        [self, endAction] {
          if (self && endAction) endAction();
        },
        self.Get());
  };
  if (static_cast<int>(coins->coinsQueue.size()) < kClaimCoins) {
    // Too few coins would never report the last arrival: pay without the flight.
    LogError("CorvaleSuccessComponent: the claim has no coins to fly; paying at once");
    pay();
    finish();
    return;
  }
  const Vec3 target = endEffect ? EffectPosition(host, endEffect) : start;
  coins->AddCoins(start, target, kClaimCoins, pay, finish);
}

Vec3 CorvaleSuccessComponent::EffectPosition(Node* host, Node* effect) {
  if (!effect) return host->LocalToWorld({0, 0, 0});
  // The effect's pivot on the canvas, brought into the host's space, where the coins fly.
  const Vec2 onCanvas = UILayout::FrameOf(effect).toCanvas.Apply({0, 0});
  // The inverse of the host's own frame turns the canvas point into host coordinates: with the
  // host shifted by (0, 100) and unscaled, a point at (0, 300) becomes (0, 200).
  const Vec2 local = UILayout::FrameOf(host).toCanvas.Inverse().Apply(onCanvas);
  return host->LocalToWorld({local.x, local.y, 0});
}

void CorvaleSuccessComponent::ShowBanner() { AdsManager::Instance()->ShowBannerAd(kBannerPlace); }

void CorvaleSuccessComponent::RemoveBanner() { AdsManager::Instance()->RemoveBannerAd(kBannerPlace); }

void CorvaleSuccessComponent::LoadHome() {
  Engine& e = Engine::Get();
  // Loading is tried only for a scene that exists; otherwise a log line is the whole effect and
  // the current scene stays.
  if (e.HasScene("StartScene"))
    e.LoadScene("StartScene");
  else
    LogInfo("CorvaleSuccessComponent: the scene StartScene is not part of this build");
}

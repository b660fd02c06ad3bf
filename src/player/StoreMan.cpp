/*
 * Carries a rewarded video from request to payout and opens the dialogs that show and grant
 * rewards. A request parks its handler in watchAdsAction, the ad callbacks record the outcome in
 * isRewarded, and the delayed step after the close ends in Payout or FinishWithoutPayout, which
 * both empty the handler slot. Init has to run before a network video is requested, since it
 * registers the store for those callbacks. The random rewards are built on the same request path,
 * while the skin methods only update the player and report an event.
 */
#include "player/StoreMan.h"

#include "player/LuckySpinComponent.h"

#include "config/ConfigMan.h"
#include "config/SkinConfig.h"
#include "player/GetItemComponent.h"
#include "player/PlayerMan.h"
#include "player/RewardDraws.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "services/AnalyseManager.h"
#include "services/Constant.h"
#include "services/RunningGame.h"
#include "services/Utils.h"

namespace {
std::string Plus(int count) { return "+" + std::to_string(count); }
}  // namespace

// The node needs a name because CheckAndShowRewardVideo passes it to the ad manager; a name set
// earlier is kept. The hook given to RunningGame looks the store up on each call instead of
// capturing this one.
void StoreMan::SingletonInit() {
  if (node()->name.empty()) node()->name = kObjectName;
  RunningGame& game = RunningGame::Get();
  game.showRewardVideo = [](const std::string& rewardName, std::function<void(bool)> resultAction) {
    StoreMan::Instance()->CheckAndShowRewardVideo(rewardName, std::move(resultAction));
  };
  game.watchAdsDiamonds = kWatchAdsDiamonds;
}

// Unregisters only while this store is still the listener, so one that was set later by other code
// stays in place.
void StoreMan::OnDestroy() {
  if (AdsManager::HasInstance() && AdsManager::Instance()->adListener == this)
    AdsManager::Instance()->SetAdListener(nullptr);
}

void StoreMan::Init() { AdsManager::Instance()->SetAdListener(this); }

void StoreMan::CheckAndShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction) {
  ++rewardVideoRequests;
  lastRewardName = rewardName;
  rewardVideoName = rewardName;

  if (rewardVideoResult) {
    rt::LogInfo("StoreMan: rewarded video \"" + rewardName +
                "\" answered without the ad network: " + (*rewardVideoResult ? "paid out" : "not finished"));
    if (*rewardVideoResult) {
      // Payout takes its handler from the member, so the handler is parked there first, just as
      // for a network video.
      watchAdsAction = std::move(resultAction);
      Payout();
    } else if (resultAction) {
      resultAction(false);
    }
    return;
  }

  AdsManager* ads = AdsManager::Instance();
  if (ads->IsRewardVideoReady()) {
    // Stored before the video is shown, because the ad callbacks find the handler only through
    // this member.
    watchAdsAction = std::move(resultAction);
    ads->ShowRewardVideoAd(node()->name);
    return;
  }
  rt::LogInfo("StoreMan: no rewarded video ready for \"" + rewardName + "\"");
  if (resultAction) resultAction(false);
}

// Clears the result of an earlier video, so that it cannot pay for this one.
void StoreMan::OnShowVideoAdBegin() { isRewarded = false; }

void StoreMan::OnRewardedVideoFinished(bool rewarded) {
  isRewarded = rewarded;
  // False means the video could not be shown; no close will follow, so answer the screen now.
  if (!rewarded) FinishWithoutPayout();
}

void StoreMan::OnInterstitialAdEnd(const std::string&) {}

void StoreMan::OnShowVideoAdEnd() {
  // The network may report the reward just after the close; what has not come by then is lost.
  rt::Delay(
      kPayoutDelaySeconds,
      [this] {
        if (isRewarded) {
          // Cleared before paying, so a second close report finds false and pays nothing.
          isRewarded = false;
          Payout();
        } else {
          FinishWithoutPayout();
        }
      },
      node());
}

void StoreMan::FinishWithoutPayout() {
  // The member is emptied before the call, because the action may request another video and store
  // a new handler there. With the slot empty, a later close report for the same video does
  // nothing.
  auto action = std::move(watchAdsAction);
  watchAdsAction = nullptr;
  if (action) action(false);
}

// The event and the ad count are recorded for every paid video, whether or not a handler is
// waiting.
void StoreMan::Payout() {
  AnalyseManager::Instance()->TrackEvent("WatchRVSource", {{"name", rewardVideoName}, {"game", kGameName}});
  PlayerMan::Instance()->AddRewardedAdCount();
  if (watchAdsAction) {
    // The caller grants its own reward.
    auto action = std::move(watchAdsAction);
    watchAdsAction = nullptr;
    action(true);
    return;
  }
  // Copied into the callback because rewardVideoName may already belong to another request when
  // the dialog calls back. A video named "shop" gives the reason "reward_video_shop".
  std::string reason = "reward_video_" + rewardVideoName;
  GetItemComponent::CreateAndPop(Utils::GetSpriteFrame("UI", "carrot"), Plus(kWatchAdsDiamonds),
                                 [reason](bool) { PlayerMan::Instance()->AddDiamonds(kWatchAdsDiamonds, reason); });
}

void StoreMan::ShowDiamondsDlg(int count, std::function<void()> end) {
  GetItemComponent::CreateAndPop(Utils::GetSpriteFrame("UI", "diamond"), Plus(count), [count, end](bool) {
    PlayerMan::Instance()->AddDiamonds(count);
    if (end) end();
  });
}

void StoreMan::ShowGetProItemDlg(ItemType type, int count, std::function<void()> end) {
  const PropConfig* prop = ConfigMan::Instance()->GetPropItemConfig(type);
  // A missing config costs only the picture: the dialog gets a null sprite and the items are still
  // added.
  if (!prop) rt::LogWarn("StoreMan: no item config for type " + std::to_string(static_cast<int>(type)));
  GetItemComponent::CreateAndPop(
      prop ? prop->GetSprite() : nullptr, Plus(count),
      [type, count, end](bool) {
        PlayerMan::Instance()->AddItem(type, count);
        if (end) end();
      },
      1.2f);
}

void StoreMan::OnRandomSkinOwned(const SkinConfig& skinCfg, int unlockDiamonds, ItemType itemType) {
  PlayerMan* pm = PlayerMan::Instance();
  pm->SetClaimedSkin(skinCfg.id, itemType);
  pm->SetCurrentSkinId(skinCfg.id, itemType, true);
  // The price is booked as a negative amount: a cost of 100 becomes AddDiamonds(-100).
  pm->AddDiamonds(-unlockDiamonds);
  AnalyseManager::Instance()->TrackEvent("RandomGetSkin" + RewardDraws::GetItemName(itemType),
                                         {{"skinId", std::to_string(skinCfg.id)}});
}

// The same steps as OnRandomSkinOwned without the charge, reported under a different event name.
void StoreMan::ClaimSkin(int skinId, ItemType itemType) {
  PlayerMan* pm = PlayerMan::Instance();
  pm->SetClaimedSkin(skinId, itemType);
  pm->SetCurrentSkinId(skinId, itemType, true);
  AnalyseManager::Instance()->TrackEvent("ClaimSkin" + RewardDraws::GetItemName(itemType),
                                         {{"skinId", std::to_string(skinId)}});
}

void StoreMan::CheckAndGetRandomDiamonds(const std::string& watchName, std::function<void(int)> callback) {
  // Drawn once and carried by value through every step: a draw of 30 is the number given to the
  // spin, shown as "+30" and passed to the callback.
  const int diamondsCount = RewardDraws::GetDiamondsMulti();
  CheckAndShowRewardVideo(watchName, [diamondsCount, callback](bool rewarded) {
    if (!rewarded) {
      if (callback) callback(0);
      return;
    }
    LuckySpinComponent::CreateAndPop(diamondsCount, Constant::MultiDiamondsRange, [diamondsCount, callback] {
      GetItemComponent::CreateAndPop(Utils::GetSpriteFrame("UI", "diamond"), Plus(diamondsCount),
                                     [diamondsCount, callback](bool) {
                                       if (callback) callback(diamondsCount);
                                     });
    });
  });
}

void StoreMan::CheckAndGetRandomMulti(const std::string& name, std::function<void(int)> callback) {
  const int multi = RewardDraws::GetPassWinMulti();
  CheckAndShowRewardVideo(name, [multi, callback](bool rewarded) {
    if (!rewarded) {
      if (callback) callback(0);
      return;
    }
    LuckySpinComponent::CreateAndPop(multi, Constant::MultiClaimRange, [multi, callback] {
      if (callback) callback(multi);
    });
  });
}

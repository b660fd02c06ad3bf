#pragma once
#include <functional>
#include <string>

// What the shared services ask of the game that runs on them: its player's progress, two counters
// of the player record and its rewarded videos. The player layer fills it in when its managers
// start (PlayerMan, StoreMan); a part left empty answers as for a new player and does nothing.
struct RunningGame {
  std::function<int()> playerLevel;
  std::function<int()> diamonds;
  std::function<void()> countInterstitialAd;
  std::function<void()> countRewardedAd;
  std::function<void()> setRated;
  std::function<void(const std::string& rewardName, std::function<void(bool)> resultAction)> showRewardVideo;
  int watchAdsDiamonds = 0;

  static RunningGame& Get() {
    static RunningGame game;
    return game;
  }

  int PlayerLevel() const { return playerLevel ? playerLevel() : 1; }
  int Diamonds() const { return diamonds ? diamonds() : 0; }
  void CountInterstitialAd() const {
    if (countInterstitialAd) countInterstitialAd();
  }
  void CountRewardedAd() const {
    if (countRewardedAd) countRewardedAd();
  }
  void SetRated() const {
    if (setRated) setRated();
  }
  // Without a store the video is not shown and resultAction hears false.
  void ShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction) const {
    if (showRewardVideo) {
      showRewardVideo(rewardName, std::move(resultAction));
    } else if (resultAction) {
      resultAction(false);
    }
  }
};

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/DesktopAdNetwork.h"
#include "runtime/Engine.h"
#include "services/AdsManager.h"
#include "services/MediationManager.h"

// Stands in for the store: records what the ads manager reports, in order; an interstitial's end
// with its channel when asked to.
struct RecordingAdListener : IAdListener {
  explicit RecordingAdListener(bool withChannel = false) : withChannel(withChannel) {}

  bool withChannel;
  std::vector<std::string> calls;
  void OnRewardedVideoFinished(bool isRewarded) override { calls.push_back(isRewarded ? "finished:1" : "finished:0"); }
  void OnInterstitialAdEnd(const std::string& channelName) override {
    calls.push_back(withChannel ? "interstitialEnd:" + channelName : "interstitialEnd");
  }
  void OnShowVideoAdBegin() override { calls.push_back("begin"); }
  void OnShowVideoAdEnd() override { calls.push_back("end"); }
};

// A new engine whose ads run on a new desktop ad network, reporting to the listener; the network.
inline platform::DesktopAdNetwork* BootDesktopAds(IAdListener* listener) {
  rt::Engine::Create(rt::EngineOptions{});
  auto net = std::make_unique<platform::DesktopAdNetwork>();
  platform::DesktopAdNetwork* network = net.get();
  MediationManager::Instance()->UseSdk(std::move(net));
  AdsManager::Instance()->SetAdListener(listener);
  return network;
}

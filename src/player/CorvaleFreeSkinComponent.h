#pragma once
#include <functional>
#include <optional>

#include "config/SkinConfig.h"
#include "services/DialogComponent.h"

namespace rt {
class UIImage;
}

// The free skin offer after a won level: a rewarded video lends the skin for a trial.
class CorvaleFreeSkinComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/GetSkinView";
  static constexpr const char* kVideoName = "free_claim_skin";

  // The last skin offered and the number of offers since the process started.
  static inline std::optional<SkinConfig> lastOffered;
  static inline int offers = 0;

  rt::UIImage* skinImage = nullptr;
  SkinConfig skinConfig;
  std::function<void()> closeCallback;

  // Opens the offer of `config` (its itemType names the family); callback runs once it closes.
  static void CreateAndPop(const SkinConfig& config, std::function<void()> callback);
  static void RegisterTemplate();

  void InitWith(const SkinConfig& config, std::function<void()> callback);
  void OnClaimClicked();
  void OnCloseClicked();

 private:
  void Finish();
};

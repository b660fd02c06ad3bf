#pragma once
#include <functional>

#include "services/DialogComponent.h"

namespace rt {
class UIText;
}

// The no-network notice: checks reachability every frame and closes itself once the device is
// online. Its OK button lets the player go on offline.
class NetworkCheckComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/NetworkView";

  rt::UIText* lbTitle = nullptr;
  rt::UIText* lbInfo = nullptr;

  static NetworkCheckComponent* CreateAndPop();
  // The home screen's rule: offline and not shown in this run (`shown`, the caller's flag) pops
  // the notice and marks it shown. Null when it does not pop.
  static NetworkCheckComponent* PopIfOffline(bool& shown);

  void Update(float deltaSeconds) override;
  void OnOkClicked();

  // Where reachability comes from; rt::SystemInfo::IsNetworkReachable unless a test sets it.
  static inline std::function<bool()> isReachable;
  static bool IsReachable();

  // Registers the view template under kGamePrefix + kViewPath.
  static void RegisterTemplate();
};

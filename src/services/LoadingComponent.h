#pragma once
#include "services/DialogComponent.h"

// A blocking "loading" view, shown at once on the dimming overlay.
class LoadingComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/Loading";

  static LoadingComponent* CreateAndPop();
  // Pops without the open animation.
  void Popup() override;

  // Registers the view template under kGamePrefix + kViewPath.
  static void RegisterTemplate();
  // The view's component after making sure the template exists; null when it cannot be built.
  static LoadingComponent* Create();
};

#pragma once
#include "runtime/Node.h"
#include "shell/PersistentSingleton.h"

// The game's small shared toolbox of the user interface.
class Utils : public PersistentSingleton<Utils> {
 public:
  // Shows the blocking loading view unless one is already shown.
  void ShowLoading();
  // Closes the loading view shown by ShowLoading; nothing when none is shown.
  void HideLoading();
  bool IsLoadingShown() const { return static_cast<bool>(loading_); }

 private:
  rt::NodeRef loading_;
};

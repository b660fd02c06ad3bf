#pragma once
#include <functional>
#include <string>

#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIButton;
class UIText;
}  // namespace rt

// After a won try of the level-creation screen: upload the level (when `canUpload`), or why not;
// or go back to editing.
class CorvaleTrySuccessComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/Editor/TryWinView";

  std::string data;  // the stored-level text that an upload sends
  std::function<void()> continueAction;
  rt::Node* ndUpload = nullptr;
  rt::Node* ndNotUpload = nullptr;
  rt::UIText* lblTips = nullptr;
  rt::UIText* lblInfo = nullptr;
  rt::UIButton* btnUpload = nullptr;

  static CorvaleTrySuccessComponent* CreateAndPop(const std::string& content, bool canUpload, const std::string& tips,
                                                  std::function<void()> continueAction);
  static void RegisterTemplate();

  // Hands the level to LevelMan.TryUploadLevel; the dialog stays open.
  void UploadClicked();
  void ContinueClicked();
  void OnCloseClicked();

 private:
  bool uploading_ = false;
};

// After a lost try: play it again, or go back to editing.
class CorvaleTryFailComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/Editor/TryFailView";

  std::function<void()> retryAction;
  std::function<void()> continueAction;

  static CorvaleTryFailComponent* CreateAndPop(std::function<void()> retryAction, std::function<void()> continueAction);
  static void RegisterTemplate();

  void RetryClicked();
  void ContinueClicked();
  void OnCloseClicked();
};

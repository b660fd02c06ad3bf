#pragma once
#include <functional>
#include <string>

#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// A message box with one OK button, or with yes and no buttons.
class NoticeComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/NoticeView";

  rt::Node* ndYesParent = nullptr;    // holds the OK button "OnOkClicked"
  rt::Node* ndYesNoParent = nullptr;  // holds "OnYesClicked" and "OnNoClicked"
  rt::Node* ndClose = nullptr;        // the close button
  rt::UIText* lbOk = nullptr;
  rt::UIText* lbYes = nullptr;
  rt::UIText* lbNo = nullptr;
  rt::UIText* lbInfo = nullptr;
  rt::UIText* lbTitle = nullptr;
  std::function<void()> okCallback;
  std::function<void()> noCallback;

  // One button reading the localised "ok_title".
  static NoticeComponent* CreateAndPopYes(const std::string& info, std::function<void()> okAction);
  // One button with the given text.
  static NoticeComponent* CreateAndPopYes(const std::string& info, std::function<void()> okAction,
                                          const std::string& button);
  static NoticeComponent* CreateAndPopYesNo(const std::string& info, const std::string& yesInfo,
                                            const std::string& cancelInfo, std::function<void()> okAction,
                                            std::function<void()> noAction);

  void InitWithYes(const std::string& info, const std::string& button, std::function<void()> okAction);
  void InitWithYesNo(const std::string& info, const std::string& yesInfo, const std::string& cancelInfo,
                     std::function<void()> okAction, std::function<void()> noAction);

  // OK, yes and close run okCallback, no runs noCallback; each after the box is closed.
  void OnOkClicked();
  void OnYesClicked();
  void OnCloseClicked();
  void OnNoClicked();

  // Registers the view template under kGamePrefix + kViewPath.
  static void RegisterTemplate();

 private:
  static NoticeComponent* Create();
  void Finish(bool ok);
};

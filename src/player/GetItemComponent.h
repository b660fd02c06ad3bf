#pragma once
#include <functional>
#include <string>

#include "services/DialogComponent.h"

namespace rt {
class UIImage;
class UIText;
struct Sprite;
}  // namespace rt

// The reward dialog: a picture, a text under it ("+50") and one button.
class GetItemComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/GetItemView";

  rt::UIImage* itemImage = nullptr;
  rt::UIText* itemCount = nullptr;
  rt::UIText* buttonText = nullptr;
  std::function<void(bool)> endAction;
  bool watched = false;
  std::string rewardName;

  // Opens the dialog; endAction(watched) runs once it has closed.
  static GetItemComponent* CreateAndPop(const rt::Sprite* sprite, const std::string& desc,
                                        std::function<void(bool)> endAction);
  // The same with the picture at `scale` times its native size.
  static GetItemComponent* CreateAndPop(const rt::Sprite* sprite, const std::string& desc,
                                        std::function<void(bool)> endAction, float scale);

  void InitWith(const rt::Sprite* sprite, const std::string& desc, std::function<void(bool)> endAction, float scale);
  // Through the dialog manager with no parameters.
  void Popup() override;

  void OnOkClicked();
  void OnCloseClicked();

  static void RegisterTemplate();

 private:
  void Finish();
};

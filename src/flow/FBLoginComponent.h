#pragma once
#include <functional>
#include <optional>

#include "services/DialogComponent.h"
#include "services/FacebookTypes.h"

// The social-login dialog before something that needs an account. Login shows the loading view
// and asks the social network; a successful answer closes the dialog. Closing reports the last
// answer to closeCallback, or none when the player closed it without trying.
class FBLoginComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/Editor/LoginView";
  // Diamonds for the first social login: the dialog shows them, LevelMan pays them.
  static constexpr int kBindReward = 50;

  std::function<void(std::optional<FBLoginResponse>)> closeCallback;
  std::optional<FBLoginResponse> bindFbResponse;
  // The first-login reward line; shown until the reward has been paid.
  rt::Node* ndReward = nullptr;

  static FBLoginComponent* CreateAndPop(std::function<void(std::optional<FBLoginResponse>)> closeCallback);

  void FBLoginClicked();
  void CloseClicked();

  static void RegisterTemplate();

 private:
  void Finish();
};

#pragma once
#include <functional>
#include <string>

#include "runtime/PersistentSingleton.h"
#include "services/FacebookTypes.h"

// Login and share on the social network through the native side. An answer goes to the callback
// stored last; callbacks stay stored after use. Without an answer nothing is ever called.
class FacebookManager : public PersistentSingleton<FacebookManager> {
 public:
  // Interstitials stay off this long after a login starts, so none covers the login screen.
  static constexpr int64_t kLoginAdBlockSeconds = 10;

  std::function<void(const FBLoginResponse&)> fbLoginCallback;
  std::function<void(const FBShareResponse&)> fbShareCallback;

  // Routes the native answers (NativeCallBack::onLogin / onShare) here.
  void SingletonInit() override;

  void FBLogin(std::function<void(const FBLoginResponse&)> callback);
  void Share(const std::string& url, const std::string& imagePath, const std::string& message,
             std::function<void(const FBShareResponse&)> callback);

  // The answers, as JSON text or already read; unreadable text is logged and dropped.
  void OnFBLoginResponse(const std::string& text);
  void OnFBLoginResponse(const FBLoginResponse& response);
  void OnFBShareResponse(const std::string& text);
  void OnFBShareResponse(const FBShareResponse& response);
};

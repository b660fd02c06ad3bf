/*
 * Sends login and share requests to the native side and passes the answers to the stored
 * callbacks. Requests leave through AndroidUtils; answers return through the NativeCallBack hooks
 * set in SingletonInit, or as JSON text that is parsed and handed to the typed overload. There is
 * one callback slot per kind of request, so a second login started before the first answer
 * replaces its callback.
 */
#include "services/FacebookManager.h"

#include "runtime/Log.h"
#include "services/AdsManager.h"
#include "services/AndroidUtils.h"
#include "services/NativeCallBack.h"

void FacebookManager::SingletonInit() {
  // Captures nothing and looks up the instance when an answer arrives, so no pointer to this
  // object is stored.
  NativeCallBack::onLogin = [](const FBLoginResponse& r) { FacebookManager::Instance()->OnFBLoginResponse(r); };
  NativeCallBack::onShare = [](const FBShareResponse& r) { FacebookManager::Instance()->OnFBShareResponse(r); };
}

void FacebookManager::FBLogin(std::function<void(const FBLoginResponse&)> callback) {
  AdsManager::Instance()->DisableInterstitialWithTime(kLoginAdBlockSeconds);
  // Stored before the native call, so that even an immediate answer finds it.
  fbLoginCallback = std::move(callback);
  AndroidUtils::Instance()->CallStatic("facebookLogin");
}

void FacebookManager::Share(const std::string& url, const std::string& imagePath, const std::string& message,
                            std::function<void(const FBShareResponse&)> callback) {
  fbShareCallback = std::move(callback);
  AndroidUtils::Instance()->CallStatic("facebookShare", url, imagePath, message);
}

void FacebookManager::OnFBLoginResponse(const std::string& text) {
  // The text carries the access token: it stays out of the log.
  if (auto response = NativeCallBack::ParseLoginResponse(text)) return OnFBLoginResponse(*response);
  rt::LogWarn("FacebookManager: cannot read the login answer");
}

void FacebookManager::OnFBLoginResponse(const FBLoginResponse& response) {
  rt::LogInfo(std::string("FacebookManager: login ") + (response.success ? "succeeded" : "failed"));
  // A copy: the callback may start another login.
  if (auto callback = fbLoginCallback) callback(response);
}

void FacebookManager::OnFBShareResponse(const std::string& text) {
  if (auto response = NativeCallBack::ParseShareResponse(text)) return OnFBShareResponse(*response);
  rt::LogWarn("FacebookManager: cannot read the share answer");
}

void FacebookManager::OnFBShareResponse(const FBShareResponse& response) {
  rt::LogInfo(std::string("FacebookManager: share ") + (response.success ? "succeeded" : "failed"));
  // Copied like the login callback: a callback that calls Share again would otherwise replace the
  // function while it runs. An empty one is skipped.
  if (auto callback = fbShareCallback) callback(response);
}

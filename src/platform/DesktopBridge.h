#pragma once
#include <filesystem>
#include <string>

#include "platform/NativeBridge.h"

namespace platform {

// The HubKit class as this machine can answer it:
// - analytics ("trackEvent", "trackLogin", "setTrackValue") become JSON lines in
//   DataDir()/analytics.jsonl: {"t", "method", "event", "params"};
// - mail, store page and system share open links through rt::SystemInfo::OpenUrl;
// - the in-app review is an in-game prompt (DesktopReviewPrompt) that opens the store page only
//   when the player taps Rate;
// - vibrations are logged and counted; device queries come from the build, the machine id and
//   development settings in storage;
// - the social network answers through "NativeCallBack" that none is available, unless the
//   setting "dev_facebook_test_account" holds a test account.
// A call of a method with the wrong result kind or argument count is logged and does nothing,
// as the phone's class would fail to find it.
class DesktopBridge : public BridgeBackend {
 public:
  // The desktop build's application id, the phone package's name.
  static constexpr const char* kAppPackage = "com.orvane.corvale";
  static constexpr const char* kAppName = "Corvale";
  // Settings read from storage.
  static constexpr const char* kNotchKey = "dev_notch_screen";
  static constexpr const char* kPadKey = "dev_is_pad";
  static constexpr const char* kTestAccountKey = "dev_facebook_test_account";
  // The random stand-in for a machine without a machine id.
  static constexpr const char* kMachineIdKey = "desktop_machine_id";
  static constexpr const char* kNoSocialNetwork = "No social network is available on this device";

  explicit DesktopBridge(std::filesystem::path machineIdFile = "/etc/machine-id");

  void CallStatic(const std::string& method, const BridgeArgs& args) override;
  int CallStaticReturnInt(const std::string& method, const BridgeArgs& args) override;
  std::string CallStaticReturnStr(const std::string& method, const BridgeArgs& args) override;

  // Link helpers, public for their callers' checks.
  static std::string PercentEncode(const std::string& text);
  static std::string MailtoUrl(const std::string& address, const std::string& subject, const std::string& body);
  // The store page, or "" when the name is not [A-Za-z0-9._]+.
  static std::string StorePageUrl(const std::string& packageName);

  // Vibrations so far, and the last one: "short", "long" or the pattern name.
  int vibrationCount() const { return vibrations_; }
  const std::string& lastVibration() const { return lastVibration_; }

 private:
  enum class Result { None, Int, Str };
  struct Answer {
    int i = 0;
    std::string s;
  };
  Answer Dispatch(Result kind, const std::string& method, const BridgeArgs& args);

  void Track(const std::string& method, const std::string& event, const std::string& params, bool parse);
  void Vibrate(const std::string& kind, int millis);
  void FacebookLogin();
  void FacebookShare(const BridgeArgs& args);
  void SendEmail(const BridgeArgs& args);
  void LaunchAppReview();
  void OpenMarket(const std::string& packageName);
  void SystemShare(const BridgeArgs& args);
  std::string DeviceId();

  std::filesystem::path machineIdFile_;
  std::string deviceId_;
  int vibrations_ = 0;
  std::string lastVibration_;
};

}  // namespace platform

#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/NativeBridge.h"
#include "runtime/Component.h"
#include "services/FacebookTypes.h"

// Receives the native side's messages on the node "NativeCallBack", which survives scene loads.
// The social network's answers go to the hooks below; FacebookManager sets them when it starts.
class NativeCallBack : public rt::Component, public platform::NativeMessageReceiver {
 public:
  // Creates the receiver node once; later calls return the living one.
  static NativeCallBack* Create();

  void Awake() override;
  void OnDestroy() override;
  void OnNativeMessage(const std::string& method, const std::string& text) override;

  // Read by field name; nullopt when the text is not a JSON object or a field has the wrong type.
  static std::optional<FBLoginResponse> ParseLoginResponse(const std::string& text);
  static std::optional<FBShareResponse> ParseShareResponse(const std::string& text);

  static inline std::function<void(const FBLoginResponse&)> onLogin;
  static inline std::function<void(const FBShareResponse&)> onShare;

  // True while a receiver lives.
  static inline bool _inited = false;

 private:
  bool adopted_ = false;
};

#pragma once
// The phone's backend of NativeBridge: the same BridgeBackend interface as DesktopBridge, answered
// by the static methods of com.velbrook.hubkit.HubKitJNIBridge through JNI. Start-up on Android
// registers it with NativeBridge::SetBackend(NativeBridge::kHubKitClass, ...). The Java side
// answers through a native method that calls NativeBridge::SendMessageToReceiver, from whatever
// thread it runs on; the frame loop delivers. Compiled only for Android.
#ifdef __ANDROID__
#include <jni.h>

#include "platform/NativeBridge.h"

namespace platform {

class AndroidJniBridge : public BridgeBackend {
 public:
  // `bridgeClass` is a global reference to the HubKit class, taken in JNI_OnLoad.
  AndroidJniBridge(JavaVM* vm, jclass bridgeClass);

  void CallStatic(const std::string& method, const BridgeArgs& args) override;
  int CallStaticReturnInt(const std::string& method, const BridgeArgs& args) override;
  std::string CallStaticReturnStr(const std::string& method, const BridgeArgs& args) override;

 private:
  JavaVM* vm_;
  jclass bridgeClass_;
};

}  // namespace platform
#endif

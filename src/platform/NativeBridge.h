#pragma once
#include <memory>
#include <string>
#include <vector>

// The app's native side: static methods of a named class, and messages it sends back to a named
// receiver node. Backends: DesktopBridge on this machine, AndroidJniBridge on the phone.
namespace platform {

using BridgeArgs = std::vector<std::string>;

// Answers the static methods of one native class. Called on the main thread.
class BridgeBackend {
 public:
  virtual ~BridgeBackend() = default;
  virtual void CallStatic(const std::string& method, const BridgeArgs& args) = 0;
  virtual int CallStaticReturnInt(const std::string& method, const BridgeArgs& args) = 0;
  virtual std::string CallStaticReturnStr(const std::string& method, const BridgeArgs& args) = 0;
};

// A bound native class. An unbound one (no backend for the name) logs each call and returns 0 / "".
class NativeClass {
 public:
  NativeClass() = default;
  NativeClass(std::string name, std::shared_ptr<BridgeBackend> backend);

  const std::string& name() const { return name_; }
  bool bound() const { return backend_ != nullptr; }

  void CallStatic(const std::string& method, const BridgeArgs& args = {}) const;
  int CallStaticReturnInt(const std::string& method, const BridgeArgs& args = {}) const;
  std::string CallStaticReturnStr(const std::string& method, const BridgeArgs& args = {}) const;

 private:
  std::string name_;
  std::shared_ptr<BridgeBackend> backend_;
};

// A component of a receiver node that takes the native side's messages.
class NativeMessageReceiver {
 public:
  virtual ~NativeMessageReceiver() = default;
  virtual void OnNativeMessage(const std::string& method, const std::string& text) = 0;
};

class NativeBridge {
 public:
  // The app's one native class and the node that receives its messages.
  static constexpr const char* kHubKitClass = "com.velbrook.hubkit.HubKitJNIBridge";
  static constexpr const char* kReceiver = "NativeCallBack";

  // Which backend answers a class. Off Android the HubKit class gets a DesktopBridge on first
  // lookup unless one was set; null removes the binding.
  static void SetBackend(const std::string& className, std::shared_ptr<BridgeBackend> backend);
  static std::shared_ptr<BridgeBackend> Backend(const std::string& className);
  static NativeClass FindClass(const std::string& className);

  // Queues a message for the receiver node; any thread may call. Messages are delivered in order
  // from the frame loop, never inside this call. A message for a receiver that does not exist
  // then is logged and dropped; the text is never logged.
  static void SendMessageToReceiver(const std::string& receiver, const std::string& method, const std::string& text);
  // Makes the current engine's frame loop deliver queued messages (once per engine). Main thread.
  static void AttachToFrameLoop();
  // Delivers everything queued so far; the frame hook calls it. Main thread.
  static void DeliverPending();
  static size_t PendingCount();
};

}  // namespace platform

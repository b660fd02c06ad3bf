/*
 * Routes static calls on named native classes to registered backends and carries messages back to
 * receiver nodes. A NativeClass from FindClass() forwards each call to its backend after making
 * sure the current engine has a delivery hook. Messages may arrive on any thread and wait in
 * g_queue until DeliverPending() runs in the frame loop. When a new engine takes over, messages
 * left from the previous one are discarded.
 */
#include "platform/NativeBridge.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "runtime/Engine.h"
#include "runtime/Log.h"

#ifndef __ANDROID__
#include "platform/DesktopBridge.h"
#endif

namespace platform {
namespace {

struct Message {
  std::string receiver;
  std::string method;
  std::string text;
};

// Being a local static, the table is built on first use, so it is ready even for a SetBackend()
// call made during static initialisation.
std::map<std::string, std::shared_ptr<BridgeBackend>>& Backends() {
  static std::map<std::string, std::shared_ptr<BridgeBackend>> backends;
  return backends;
}

// Guards g_queue only. The backend table and the hook state have no lock and belong to the main
// thread.
std::mutex g_queueMutex;
std::deque<Message> g_queue;

// Lives inside the hook of the engine that delivers; expires with that engine.
std::weak_ptr<int> g_hookToken;
bool g_everAttached = false;

}  // namespace

NativeClass::NativeClass(std::string name, std::shared_ptr<BridgeBackend> backend)
    : name_(std::move(name)), backend_(std::move(backend)) {}

void NativeClass::CallStatic(const std::string& method, const BridgeArgs& args) const {
  if (!backend_) {
    rt::LogWarn("bridge: class " + name_ + " is not available; " + method + " dropped");
    return;
  }
  // Attached before the call: after a change of engine, attaching clears the queue, and would
  // otherwise throw away replies the backend queues during this very call.
  NativeBridge::AttachToFrameLoop();
  backend_->CallStatic(method, args);
}

int NativeClass::CallStaticReturnInt(const std::string& method, const BridgeArgs& args) const {
  if (!backend_) {
    rt::LogWarn("bridge: class " + name_ + " is not available; " + method + " gives 0");
    return 0;
  }
  NativeBridge::AttachToFrameLoop();
  return backend_->CallStaticReturnInt(method, args);
}

std::string NativeClass::CallStaticReturnStr(const std::string& method, const BridgeArgs& args) const {
  if (!backend_) {
    rt::LogWarn("bridge: class " + name_ + " is not available; " + method + " gives \"\"");
    return "";
  }
  NativeBridge::AttachToFrameLoop();
  return backend_->CallStaticReturnStr(method, args);
}

void NativeBridge::SetBackend(const std::string& className, std::shared_ptr<BridgeBackend> backend) {
  if (backend) {
    Backends()[className] = std::move(backend);
  } else {
    Backends().erase(className);
  }
}

std::shared_ptr<BridgeBackend> NativeBridge::Backend(const std::string& className) {
  auto& backends = Backends();
  auto it = backends.find(className);
  if (it != backends.end()) return it->second;
#ifndef __ANDROID__
  // Stored as well as returned, so later lookups share one DesktopBridge. After SetBackend() with
  // null, the next lookup makes a new one here.
  if (className == kHubKitClass) return backends[className] = std::make_shared<DesktopBridge>();
#endif
  return nullptr;
}

NativeClass NativeBridge::FindClass(const std::string& className) {
  auto backend = Backend(className);
  if (!backend) rt::LogWarn("bridge: no native class " + className);
  // The result holds its own reference to the backend, so a later SetBackend() does not change
  // classes already found.
  return NativeClass(className, std::move(backend));
}

void NativeBridge::SendMessageToReceiver(const std::string& receiver, const std::string& method,
                                         const std::string& text) {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  g_queue.push_back({receiver, method, text});
}

void NativeBridge::AttachToFrameLoop() {
  if (!g_hookToken.expired()) return;
  // On the very first attach the queue is kept, so messages sent before any engine was hooked
  // still get delivered.
  if (g_everAttached) {
    // The engine that should have delivered these is gone, and so are their receivers.
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (!g_queue.empty()) rt::LogWarn("bridge: dropped " + std::to_string(g_queue.size()) + " stale messages");
    g_queue.clear();
  }
  auto token = std::make_shared<int>(0);
  g_hookToken = token;
  g_everAttached = true;
  rt::Engine::Get().frameHooks.push_back([token] { DeliverPending(); });
}

void NativeBridge::DeliverPending() {
  std::unique_lock<std::mutex> lock(g_queueMutex);
  // Most frames have nothing; an empty list is not even made.
  if (g_queue.empty()) return;
  std::deque<Message> batch;
  // The swap empties the queue and lets the lock go before any handler runs. A handler that sends
  // a message takes the same mutex, which is not recursive and would deadlock if still held.
  batch.swap(g_queue);
  lock.unlock();
  // Messages sent while these are handled wait for the next frame.
  for (const Message& m : batch) {
    // Looked up for each message, as an earlier handler in the batch may have destroyed or created
    // the node.
    rt::Node* node = rt::Engine::Get().Find(m.receiver);
    auto* receiver = node && !node->destroyed() ? node->GetComponent<NativeMessageReceiver>() : nullptr;
    if (!receiver) {
      rt::LogWarn("bridge: no receiver " + m.receiver + " for " + m.method);
      continue;
    }
    receiver->OnNativeMessage(m.method, m.text);
  }
}

// Messages in a batch being delivered have already left the queue and are not counted.
size_t NativeBridge::PendingCount() {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  return g_queue.size();
}

}  // namespace platform

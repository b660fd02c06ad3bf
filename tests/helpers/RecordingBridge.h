/*
 * Logs each bridge call and then answers it from a table keyed by method name alone, so the
 * arguments are recorded but never change the answer. The three call kinds share one log, which
 * keeps their relative order. BoundBridge makes a backend and registers it under kHubKitClass for
 * its own lifetime; a test fills the tables through operator-> before the calls it expects and
 * reads the log afterwards.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/NativeBridge.h"

// Stands in for the native class: answers from tables (0 and "" when not listed) and remembers
// every call, in order.
struct RecordingBridge : platform::BridgeBackend {
  struct Call {
    std::string method;
    platform::BridgeArgs args;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strs;

  void CallStatic(const std::string& method, const platform::BridgeArgs& args) override {
    calls.push_back({method, args});
  }
  int CallStaticReturnInt(const std::string& method, const platform::BridgeArgs& args) override {
    calls.push_back({method, args});
    auto it = ints.find(method);
    // Looking up with find rather than operator[] leaves the table without an entry for an
    // unlisted method.
    return it == ints.end() ? 0 : it->second;
  }
  std::string CallStaticReturnStr(const std::string& method, const platform::BridgeArgs& args) override {
    calls.push_back({method, args});
    auto it = strs.find(method);
    return it == strs.end() ? "" : it->second;
  }

  std::vector<Call> Of(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.method == method) out.push_back(c);
    return out;
  }
  int Count(const std::string& method) const { return static_cast<int>(Of(method).size()); }
};

// A backend of the app's native class for the life of this object.
template <typename T>
struct BoundBridge {
  std::shared_ptr<T> backend = std::make_shared<T>();

  BoundBridge() { platform::NativeBridge::SetBackend(platform::NativeBridge::kHubKitClass, backend); }
  // Sets null rather than the backend bound before, so lifetimes must not overlap: the first to
  // end would unbind the other.
  ~BoundBridge() { platform::NativeBridge::SetBackend(platform::NativeBridge::kHubKitClass, nullptr); }
  BoundBridge(const BoundBridge&) = delete;
  BoundBridge& operator=(const BoundBridge&) = delete;

  T* operator->() const { return backend.get(); }
};

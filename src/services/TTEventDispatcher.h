#pragma once
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "runtime/PersistentSingleton.h"

// Marker base of payload objects; any copyable value may travel as payload.
struct ITTEventData {
  virtual ~ITTEventData() = default;
};

// A payload holding one simple value; only the field matching the constructor is set.
struct TTSimpleEventData : ITTEventData {
  std::any objVal;
  int32_t intVal = 0;
  float floatVal = 0;
  std::string strVal;
  explicit TTSimpleEventData(int32_t value) : intVal(value) {}
  explicit TTSimpleEventData(float value) : floatVal(value) {}
  explicit TTSimpleEventData(std::string value) : strVal(std::move(value)) {}
  explicit TTSimpleEventData(const char* value) : strVal(value ? value : "") {}
};

// An event name and its payload (empty when none).
struct TTEvent {
  std::string eventType;
  std::any data;
};

// A callback bound to a target and a method. Two selectors are equal when target and method are,
// so the same pair registered from a lambda can be found and removed again.
class TTListenerSelector {
 public:
  using Fn = std::function<void(const std::any&)>;

  TTListenerSelector() = default;
  // `method` names the handler on the target, e.g. "OnUpdateDiamonds".
  TTListenerSelector(const void* target, std::string method, Fn fn)
      : target_(target), method_(std::move(method)), fn_(std::move(fn)) {}

  // Binds a member function taking the payload.
  template <typename T>
  static TTListenerSelector Bind(T* target, void (T::*method)(const std::any&)) {
    return TTListenerSelector(target, MethodKey(method),
                              [target, method](const std::any& data) { (target->*method)(data); });
  }
  // Binds a member function without arguments.
  template <typename T>
  static TTListenerSelector Bind(T* target, void (T::*method)()) {
    return TTListenerSelector(target, MethodKey(method), [target, method](const std::any&) { (target->*method)(); });
  }

  const void* target() const { return target_; }
  const std::string& method() const { return method_; }
  void operator()(const std::any& data) const {
    if (fn_) fn_(data);
  }
  bool operator==(const TTListenerSelector& o) const { return target_ == o.target_ && method_ == o.method_; }

 private:
  template <typename M>
  static std::string MethodKey(M method) {
    std::string key = typeid(M).name();
    key.push_back(':');
    char bytes[sizeof(M)];
    std::memcpy(bytes, &method, sizeof(M));
    key.append(bytes, sizeof(M));
    return key;
  }

  const void* target_ = nullptr;
  std::string method_;
  Fn fn_;
};

struct TTPairOfListenerAndSelector {
  const void* listener = nullptr;
  TTListenerSelector selector;
};

// The process-wide event bus: named events to whichever listeners are registered.
// Dispatch calls the newest registration first; callbacks run at once, there is no queue.
class TTEventDispatcher : public PersistentSingleton<TTEventDispatcher> {
 public:
  using PairPtr = std::shared_ptr<TTPairOfListenerAndSelector>;

  // False (and nothing registered) when the name is "". A duplicate is registered again.
  bool AddEventListener(const std::string& eventType, const TTListenerSelector& selector);
  template <typename T, typename M>
  bool AddEventListener(const std::string& eventType, T* target, M method) {
    return AddEventListener(eventType, TTListenerSelector::Bind(target, method));
  }

  bool HasEventListener(const std::string& eventType, const TTListenerSelector& selector) const;
  template <typename T, typename M>
  bool HasEventListener(const std::string& eventType, T* target, M method) const {
    return HasEventListener(eventType, TTListenerSelector::Bind(target, method));
  }

  // Removes the oldest equal registration; false when there is none.
  bool RemoveEventListener(const std::string& eventType, const TTListenerSelector& selector);
  template <typename T, typename M>
  bool RemoveEventListener(const std::string& eventType, T* target, M method) {
    return RemoveEventListener(eventType, TTListenerSelector::Bind(target, method));
  }

  void RemoveAllEventListenersWithTarget(const void* target);
  // "" clears the whole table (returns true); a name empties that name's list (returns false).
  bool RemoveAllEventListeners(const std::string& eventType);

  // Number of registrations under the name when the dispatch started; 0 when none.
  int32_t DispatchEvent(const std::string& eventType, const std::any& data = {});
  int32_t DispatchEvent(const TTEvent& event);

  std::map<std::string, std::vector<PairPtr>> m_dictListeners;
};

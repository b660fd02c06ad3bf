/*
 * Forwards static calls by method name to one native class, with string arguments and no result,
 * an int or a string. The listed-argument templates pack their arguments into a vector and hand
 * over to the vector overloads, which call javaClass. SingletonInit has to run first, as it fills
 * that handle.
 */
#pragma once
#include <concepts>
#include <string>
#include <vector>

#include "platform/NativeBridge.h"
#include "runtime/PersistentSingleton.h"

// Static calls into the app's native class.
class AndroidUtils : public PersistentSingleton<AndroidUtils> {
 public:
  void SingletonInit() override;

  void CallStatic(const std::string& method, const std::vector<std::string>& args) const {
    javaClass.CallStatic(method, args);
  }
  int CallStaticReturnInt(const std::string& method, const std::vector<std::string>& args) const {
    return javaClass.CallStaticReturnInt(method, args);
  }
  std::string CallStaticReturnStr(const std::string& method, const std::vector<std::string>& args) const {
    return javaClass.CallStaticReturnStr(method, args);
  }

  // The same with the arguments listed: CallStatic("trackEvent", name, json).
  template <typename... Args>
  requires(std::convertible_to<Args, std::string>&&...) void CallStatic(const std::string& method,
                                                                        Args&&... args) const {
    // The vector is not convertible to std::string, so the constraint rules this template out and
    // the call reaches the overload above instead of recursing. With no arguments listed the
    // vector is empty.
    CallStatic(method, std::vector<std::string>{std::string(std::forward<Args>(args))...});
  }
  template <typename... Args>
  requires(std::convertible_to<Args, std::string>&&...) int CallStaticReturnInt(const std::string& method,
                                                                                Args&&... args) const {
    return CallStaticReturnInt(method, std::vector<std::string>{std::string(std::forward<Args>(args))...});
  }
  template <typename... Args>
  requires(std::convertible_to<Args, std::string>&&...) std::string
      CallStaticReturnStr(const std::string& method, Args&&... args)
  const { return CallStaticReturnStr(method, std::vector<std::string>{std::string(std::forward<Args>(args))...}); }

  // Assigned in SingletonInit and only read by the calls above.
  platform::NativeClass javaClass;
};

/*
 * Remembers a variable's earlier state on construction and puts it back on destruction.
 */
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>

// Sets (or with nullopt unsets) an environment variable for one scope.
class EnvGuard {
 public:
  EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before the change below, since setenv may invalidate getenv's pointer.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the guard.
  const char* name_;
  std::optional<std::string> old_;
};

#pragma once
#include <functional>
#include <map>
#include <string>

#include "shell/PersistentSingleton.h"

// The thin HTTP layer under the game-server client. Minimal form: the form POST only.
class HttpManager : public PersistentSingleton<HttpManager> {
 public:
  // (true, reply text), or (false, the transport's error text) on a network error or an HTTP
  // error status. Runs on the main thread, never inside this call.
  using Action = std::function<void(bool, const std::string&)>;

  // Form POST: one field per entry, every name and value escaped.
  void DoPostO(const std::string& url, const std::map<std::string, std::string>& localPs, Action action);
};

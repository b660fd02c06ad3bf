#pragma once
#include <functional>
#include <map>
#include <string>

#include "runtime/PersistentSingleton.h"

// The thin HTTP layer under the game-server client.
class HttpManager : public PersistentSingleton<HttpManager> {
 public:
  // (true, reply text), or (false, the transport's error text) on a network error or an HTTP
  // error status. Runs on the main thread, never inside this call.
  using Action = std::function<void(bool, const std::string&)>;

  static constexpr double kPostTimeoutSeconds = 20;
  static constexpr const char* kJsonContentType = "application/json;charset=UTF-8";

  // JSON POST of the body's bytes as they are; the whole reply is kept in memory.
  void DoPost(const std::string& url, const std::string& bodyJsonString, Action action);
  // Form POST: one field per entry, every name and value escaped.
  void DoPostO(const std::string& url, const std::map<std::string, std::string>& localPs, Action action);

  // The address as logged: without the value of a "checksum" query parameter.
  static std::string UrlForLog(const std::string& url);
};

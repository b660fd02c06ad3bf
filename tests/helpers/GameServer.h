#pragma once
// The real corvale-server on a free loopback port for one test, with its app secret given.
#include <filesystem>
#include <string>

#include "LiveServer.h"

class GameServer : public LiveServer {
 public:
  static std::filesystem::path Binary() { return CORVALE_SERVER_BIN; }
  static bool Built() { return std::filesystem::exists(Binary()); }

  // Starts it on `dataDir` with `secret` as its app secret; port() is 0 when it did not come up.
  GameServer(const std::filesystem::path& dataDir, const std::string& secret)
      : LiveServer(dataDir, {"--app-secret", secret}) {}
};

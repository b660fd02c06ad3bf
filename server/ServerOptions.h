#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
  int port = 8080;
  std::string dataDir;                   // default: $XDG_DATA_HOME (or ~/.local/share) + /corvale-server
  std::string pg;                        // PostgreSQL URI; empty for SQLite
  std::optional<std::string> appSecret;  // default: the release endpoint's secret
  std::set<int64_t> moderators;
  std::string assetsDir;
  int countsPerMinute = 60;
  bool help = false;
};

// Reads the flags; none (with the reason in `error`) for a bad one.
std::optional<ServerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();
// The release endpoint's secret from the assets' server table; throws when unreadable.
std::string ReleaseSecret(const std::string& assetsDir);

}  // namespace server

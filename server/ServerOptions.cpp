/*
 * Turns the command line into a ServerOptions. ParseOptions sets the default folders first and
 * lets each flag overwrite its field, stopping at the first bad one. It does not read the release
 * secret: appSecret stays unset without its flag, and ReleaseSecret is a separate call that needs
 * the assets folder.
 */
#include "ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "JsonFields.h"

namespace server {

namespace {

std::optional<int64_t> Number(const std::string& text, int64_t min, int64_t max) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: 80x stops early, and an empty or overflowing text sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset. Without HOME as well, the path starts at the current
  // folder.
  if (xdg && *xdg) return std::string(xdg) + "/corvale-server";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/corvale-server";
}

}  // namespace

const char* UsageText() {
  return "usage: corvale-server [flags]\n"
         "  --port N             port on 127.0.0.1 (default 8080; 0 picks a free one)\n"
         "  --data-dir DIR       database, log and saved level tables (default $XDG_DATA_HOME/corvale-server)\n"
         "  --pg URI             keep the data in PostgreSQL instead of SQLite\n"
         "  --app-secret S       the login signing secret (default: the release endpoint's)\n"
         "  --moderator ID       the player with that id is a moderator (repeatable)\n"
         "  --count-limit N      play, win and feedback counts per address and minute (default 60; 0: no limit)\n"
         "  --assets DIR         the game's assets folder (for the element table)\n"
         "  --help               this text\n";
}

std::optional<ServerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o;
  o.dataDir = DefaultDataDir();
  o.assetsDir = CORVALE_ASSETS_DIR;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Handled before the value check because it takes none. Parsing goes on, so a bad flag after
    // it still fails.
    if (a == "--help") {
      o.help = true;
      continue;
    }
    // A last argument has no value left to take: --port alone gives "--port needs a value", a bare
    // word "unknown argument".
    if (i + 1 >= args.size()) {
      error = a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
      return std::nullopt;
    }
    // Takes the next argument whatever it looks like, even another flag, and steps past it. A
    // repeated flag overwrites the earlier value, except --moderator, which adds to the set.
    const std::string& v = args[++i];
    if (a == "--port") {
      auto n = Number(v, 0, 65535);
      if (!n) {
        error = "--port needs a port number 0-65535, not " + v;
        return std::nullopt;
      }
      o.port = static_cast<int>(*n);
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else if (a == "--pg") {
      o.pg = v;
    } else if (a == "--app-secret") {
      o.appSecret = v;
    } else if (a == "--moderator") {
      // Ids start at 1, so 0 is refused.
      auto n = Number(v, 1, INT64_MAX);
      if (!n) {
        error = "--moderator needs a player id, not " + v;
        return std::nullopt;
      }
      o.moderators.insert(*n);
    } else if (a == "--count-limit") {
      auto n = Number(v, 0, 1000000000);
      if (!n) {
        error = "--count-limit needs a whole number, not " + v;
        return std::nullopt;
      }
      o.countsPerMinute = static_cast<int>(*n);
    } else if (a == "--assets") {
      o.assetsDir = v;
    } else {
      error = "unknown flag " + a;
      return std::nullopt;
    }
  }
  return o;
}

std::string ReleaseSecret(const std::string& assetsDir) {
  const std::string path = assetsDir + "/Corvale/Config/ServerConfigs.json";
  std::ifstream in(path);
  std::stringstream text;
  // A file that could not be opened leaves text empty instead of failing here.
  text << in.rdbuf();
  std::optional<nlohmann::json> j = ParseJson(text.str());
  std::optional<std::string> secret;
  // The checks come first because [] on a non-const json would insert a missing key, or throw for
  // a value that is not an object.
  if (j && j->is_object() && j->contains("release")) secret = TextField((*j)["release"], "secret");
  // No JSON object, no release entry and an empty secret all end in this one error.
  if (!secret || secret->empty()) throw std::runtime_error("no release secret in " + path);
  return *secret;
}

}  // namespace server

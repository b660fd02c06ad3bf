#include "runtime/Paths.h"

#include <cstdlib>
#include <system_error>

#include "runtime/Log.h"

#ifndef CORVALE_ASSETS_DIR
#define CORVALE_ASSETS_DIR "assets"
#endif

namespace fs = std::filesystem;

namespace rt {
namespace {

fs::path g_dataDir;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

fs::path DefaultDataDir() {
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  std::string xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "corvale";
  std::string home = Env("HOME");
  if (!home.empty()) return fs::path(home) / ".local" / "share" / "corvale";
  return fs::current_path() / "corvale-data";
}

fs::path EnsureDir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) LogError("paths: cannot create " + dir.string() + ": " + ec.message());
  return dir;
}

}  // namespace

void Paths::SetDataDir(const fs::path& dir) { g_dataDir = dir; }

fs::path Paths::DataDir() { return EnsureDir(g_dataDir.empty() ? DefaultDataDir() : g_dataDir); }

fs::path Paths::CacheDir() { return EnsureDir(DataDir() / "cache"); }

fs::path Paths::AssetsDir() {
  std::string env = Env("CORVALE_ASSETS");
  return env.empty() ? fs::path(CORVALE_ASSETS_DIR) : fs::path(env);
}

fs::path Paths::Resource(const std::string& path) { return AssetsDir() / path; }

}  // namespace rt

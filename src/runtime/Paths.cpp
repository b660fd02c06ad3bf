/*
 * Works out the folder for saved data and the one for resources, from environment variables with
 * fixed fallbacks; SetDataDir overrides the first. Asking for the data or cache folder also
 * creates it, while resource paths are built without checking that the file exists.
 */
#include "runtime/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The path is returned even when it could not be created; CreatePrivateDirs has logged why by
// then.
fs::path EnsureDir(const fs::path& dir) {
  Paths::CreatePrivateDirs(dir);
  return dir;
}

}  // namespace

void Paths::SetDataDir(const fs::path& dir) { g_dataDir = dir; }

fs::path Paths::DataDir() { return EnsureDir(g_dataDir.empty() ? DefaultDataDir() : g_dataDir); }

fs::path Paths::CacheDir() { return EnsureDir(DataDir() / "cache"); }

fs::path Paths::AssetsDir() {
  // Read on each call, so it wins even after the installed folder below has been worked out and
  // kept.
  std::string env = Env("CORVALE_ASSETS");
  if (!env.empty()) return fs::path(env);
  // Installed, the resources sit beside the binary's folder: /usr/games/corvale reads
  // /usr/share/games/corvale, wherever the tree was unpacked.
  static const fs::path installed = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return fs::path();
    fs::path dir = exe.parent_path().parent_path() / "share" / "games" / "corvale";
    return fs::is_directory(dir / "Corvale", ec) ? dir : fs::path();
  }();
  return installed.empty() ? fs::path(CORVALE_ASSETS_DIR) : installed;
}

// Folders made here get mode 0700, open to their owner alone; ones that already exist keep their
// mode.
bool Paths::CreatePrivateDirs(const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || fs::is_directory(dir, ec)) return true;
  // Parents first; mkdir's mode is narrowed by the umask only, never widened.
  if (dir.has_parent_path() && dir.parent_path() != dir && !CreatePrivateDirs(dir.parent_path())) return false;
  // EEXIST counts as done, since another process may have made the folder after the check above.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    LogError("paths: cannot create " + dir.string() + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

fs::path Paths::Resource(const std::string& path) { return AssetsDir() / path; }

}  // namespace rt

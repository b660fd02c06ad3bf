#pragma once
#include <filesystem>
#include <string>

namespace rt {

// Where the game keeps its data and finds its resources.
class Paths {
 public:
  // From --data-dir; an empty path goes back to the default.
  static void SetDataDir(const std::filesystem::path& dir);
  // The set folder, else $XDG_DATA_HOME/corvale, else $HOME/.local/share/corvale. Created
  // owner-only (0700) if missing.
  static std::filesystem::path DataDir();
  // DataDir()/cache, created the same way if missing.
  static std::filesystem::path CacheDir();
  // $CORVALE_ASSETS when set, else share/games/corvale beside the binary's folder when it holds
  // the game (an installed game), else the folder the build was configured with.
  static std::filesystem::path AssetsDir();
  // AssetsDir()/path, e.g. Resource("Corvale/Config/Levels.json").
  static std::filesystem::path Resource(const std::string& path);
  // Creates `dir` and any missing parents with mode 0700; folders already there are left as
  // they are. False (logged) when it could not be made.
  static bool CreatePrivateDirs(const std::filesystem::path& dir);
};

}  // namespace rt

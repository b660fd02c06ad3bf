#pragma once
#include <filesystem>

#include "runtime/Paths.h"
#include "runtime/SystemInfo.h"

// The test process's own data folder and a link opener that opens nothing, both set by main.
// A fixture that changes either puts the sandbox back when it ends, never the game's defaults,
// which are the player's real data folder and the system's browser.
namespace sandbox {

// A program that takes a link and does nothing.
inline constexpr const char* kUrlOpener = "true";

inline std::filesystem::path& DataDir() {
  static std::filesystem::path dir;
  return dir;
}

inline void RestoreDataDir() { rt::Paths::SetDataDir(DataDir()); }
inline void RestoreUrlOpener() { rt::SystemInfo::SetUrlOpener(kUrlOpener); }
inline void Restore() {
  RestoreDataDir();
  RestoreUrlOpener();
}

}  // namespace sandbox

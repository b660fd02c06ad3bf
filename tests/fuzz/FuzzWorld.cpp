/*
 * Builds a temporary game world and tears it down at exit. The scratch path is the shared state:
 * empty means not yet opened, otherwise it names the folder to delete.
 */
#include "FuzzWorld.h"

#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "config/ConfigMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"

namespace fuzz {
namespace {

std::filesystem::path& Scratch() {
  static std::filesystem::path dir;
  return dir;
}

// The store closes before the folder holding its file is removed; the error code keeps a failed
// removal from throwing during exit.
void CloseWorld() {
  if (rt::Engine::Exists()) rt::Engine::Shutdown();
  rt::Storage::Close();
  std::error_code ec;
  if (!Scratch().empty()) std::filesystem::remove_all(Scratch(), ec);
}

}  // namespace

void OpenWorld() {
  if (!Scratch().empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "corvale-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  Scratch() = pattern;
  // Registered after the first Scratch() call, so the handler runs before that static path is
  // destroyed.
  atexit(CloseWorld);
  rt::SetLogToStderr(false);
  rt::SetLogFile("/dev/null");
  rt::Paths::SetDataDir(Scratch());
  if (!rt::Storage::Open(Scratch() / "prefs.sqlite")) abort();
  rt::SystemInfo::SetUrlOpener("true");
  rt::Engine::Create(rt::EngineOptions{});
  ConfigMan::Instance()->Reload();
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace fuzz

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"

// Each test process gets its own data folder, so tests that don't choose one never touch the
// user's data and never share a store with a test running beside them; links open nothing.
// The clock reads as UTC unless a test picks a zone itself.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("TZ", "UTC0", 1);
  tzset();
  auto dir = std::filesystem::temp_directory_path() / ("corvale-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  rt::Paths::SetDataDir(dir);
  rt::Storage::Open(dir / "prefs.sqlite");
  rt::SystemInfo::SetUrlOpener("true");
  int code = RUN_ALL_TESTS();
  rt::Storage::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return code;
}

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "helpers/Sandbox.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"

namespace {
// Whatever a test left set, the next one starts in the sandbox.
class SandboxEachTest : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { sandbox::Restore(); }
};
}  // namespace

// Each test process gets its own data folder, so tests that don't choose one never touch the
// user's data and never share a store with a test running beside them; links open nothing.
// The clock reads as UTC unless a test picks a zone itself.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new SandboxEachTest);
  setenv("TZ", "UTC0", 1);
  tzset();
  auto dir = std::filesystem::temp_directory_path() / ("corvale-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  sandbox::DataDir() = dir;
  sandbox::Restore();
  rt::Storage::Open(dir / "prefs.sqlite");
  int code = RUN_ALL_TESTS();
  rt::Storage::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return code;
}

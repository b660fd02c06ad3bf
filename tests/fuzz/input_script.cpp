// Input scripts, run as `--input FILE` runs them: a new game opened at level 1, headless.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "FuzzWorld.h"
#include "app/GameApp.h"
#include "config/ConfigMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

namespace {

// The shipped tables with the level tables cut to their first levels: every input starts the
// game anew, and reading all levels each time would be most of the work.
ConfigSource SmallTables() {
  const auto dir = rt::Paths::AssetsDir() / kGamePrefix / "Config";
  std::map<std::string, std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (entry.path().stem().string().rfind("LevelConfigs", 0) == 0) {
      nlohmann::json levels = nlohmann::json::parse(s, nullptr, false);
      if (levels.is_array() && levels.size() > 4) levels.erase(levels.begin() + 4, levels.end());
      s = levels.dump();
    }
    texts["Config/" + entry.path().stem().string()] = s;
  }
  return ConfigSource::Memory(std::move(texts));
}

// The outcome does not depend on the frame size: frames of a second, longer when the waits add up
// to more than a few thousand frames.
int64_t FrameMicros(const std::vector<std::string>& lines) {
  double total = 0;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string cmd;
    double seconds = 0;
    if (words >> cmd && cmd == "wait" && words >> seconds && seconds > 0 && seconds <= rt::InputScript::kMaxWaitSeconds)
      total += seconds;
  }
  return std::max<int64_t>(1000000, static_cast<int64_t>(total / 2000 * 1e6));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ConfigSource tables = (fuzz::OpenWorld(), SmallTables());
  rt::Storage::DeleteAll();
  rt::Engine::Create(rt::EngineOptions{});
  ConfigMan::Instance()->SetSource(tables);
  if (!GameApp::Start({"GameScene", 1})) return 0;
  const std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
  rt::InputScript::Run(lines, FrameMicros(lines));
  return 0;
}

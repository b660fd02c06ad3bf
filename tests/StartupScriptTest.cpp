// The game binary driven by an input script, as a player would go: start-up, home, Play, win
// level 1 with its own solution, the next level, home again, the level list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/TempDir.h"
#include "runtime/Storage.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "cell X Y" for each stake of level 1's solution, from the shipped table as it is now.
std::vector<std::string> LevelOneStakes() {
  auto table = nlohmann::json::parse(
      ReadFile(std::filesystem::path(CORVALE_SOURCE_DIR) / "assets/Corvale/Config/LevelConfigs.json"));
  std::vector<std::string> lines;
  for (const auto& level : table)
    if (level.at("id") == 1)
      for (const auto& p : level.at("points"))
        lines.push_back("cell " + std::to_string(p.at("x").get<int>()) + " " + std::to_string(p.at("y").get<int>()));
  return lines;
}

TEST(StartupScriptTest, FromStartUpThroughAWinToTheLevelList) {
  TempDir dir;
  std::vector<std::string> stakes = LevelOneStakes();
  ASSERT_FALSE(stakes.empty()) << "level 1 has no solution in the table";

  std::vector<std::string> script = {"expect-scene LaunchScene", "wait 2",   "expect-scene StartScene",
                                     "click PlayClicked",        "wait 0.5", "expect-scene GameScene"};
  script.insert(script.end(), stakes.begin(), stakes.end());
  for (const char* line :
       {"click btnRun", "wait 15", "click OnNextClicked", "wait 2", "expect-scene GameScene", "click OnHomeClicked",
        "wait 0.5", "expect-scene StartScene", "click LevelClicked", "wait 0.5", "expect-scene LevelScene", "quit"})
    script.push_back(line);
  {
    std::ofstream out(dir / "script.txt");
    for (const auto& line : script) out << line << "\n";
  }

  std::string cmd = std::string(CORVALE_GAME_BIN) + " --headless --data-dir " + (dir / "data").string() + " --input " +
                    (dir / "script.txt").string() + " 2>" + (dir / "stderr.txt").string();
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir / "stderr.txt");

  // The scenes in the order the player saw them, with the win between the two game scenes.
  std::string log = ReadFile(dir / "data" / "corvale.log");
  size_t at = 0;
  for (const char* line : {"scene LaunchScene", "scene StartScene", "scene GameScene", "WormGameScene: level 1 won",
                           "scene GameScene", "scene StartScene", "scene LevelScene"}) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line;
    at = found + 1;
  }

  // The win is in the stored record: level 2 is next.
  ASSERT_TRUE(rt::Storage::Open(dir / "data" / "prefs.sqlite"));
  auto record = nlohmann::json::parse(rt::Storage::GetString("tarnwell_player_key"), nullptr, false);
  rt::Storage::Close();
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record.value("level", 0), 2);
}

}  // namespace

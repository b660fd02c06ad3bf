// The real game binary, headless, driven by input scripts on a fresh data folder: a won, a lost
// and a killed play, read back from the player record in the store.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/TempDir.h"

extern char** environ;

namespace {

using nlohmann::json;

// Level 1's solution, from the shipped table as it is now.
std::vector<std::pair<int, int>> LevelOneSolution() {
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
  json levels = json::parse(in, nullptr, false);
  std::vector<std::pair<int, int>> cells;
  if (!levels.is_array()) return cells;
  for (const json& level : levels)
    if (level.value("id", 0) == 1 && level.contains("points") && level["points"].is_array())
      for (const json& p : level["points"]) cells.emplace_back(p.value("x", 0), p.value("y", 0));
  return cells;
}

std::string DrawSolution() {
  std::string script = "wait 0.5\n";
  for (auto [x, y] : LevelOneSolution()) script += "cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return script;
}

// Starts the game on `dir` with the script; returns the child's pid.
pid_t Start(const TempDir& dir, int level, const std::string& script) {
  const std::string scriptFile = (dir / ("script-" + std::to_string(level) + ".txt")).string();
  std::ofstream(scriptFile) << script;
  const std::string data = (dir / "data").string(), levelText = std::to_string(level);
  std::vector<std::string> args = {CORVALE_GAME_BIN, "--headless", "--data-dir", data,      "--scene",
                                   "GameScene",      "--level",    levelText,   "--input", scriptFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, CORVALE_GAME_BIN, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Play(const TempDir& dir, int level, const std::string& script) {
  pid_t pid = Start(dir, level, script);
  return pid > 0 ? Wait(pid) : -1;
}

// The player record as the store holds it now, or nothing.
std::optional<json> Record(const TempDir& dir) {
  sqlite3* db = nullptr;
  std::optional<json> record;
  if (sqlite3_open_v2((dir / "data/prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'tarnwell_player_key'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      json j = json::parse(text ? reinterpret_cast<const char*>(text) : "", nullptr, false);
      if (j.is_object()) record = j;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return record;
}

TEST(EndToEnd, LevelOneWonWithItsSolutionMovesThePlayerOn) {
  ASSERT_FALSE(LevelOneSolution().empty());
  TempDir dir;
  ASSERT_EQ(Play(dir, 1, DrawSolution() + "click btnRun\nwait 20\n"), 0);
  std::optional<json> record = Record(dir);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["level"], 2);
  EXPECT_EQ((*record)["levelCountMap"], json::object());
}

TEST(EndToEnd, RunPressedAtOnceLosesAndCountsOneLoss) {
  TempDir dir;
  ASSERT_EQ(Play(dir, 1, "wait 0.5\nclick btnRun\nwait 10\n"), 0);
  std::optional<json> record = Record(dir);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["level"], 1);
  EXPECT_EQ((*record)["levelCountMap"], (json{{"1", 1}}));
}

TEST(EndToEnd, TheWinSurvivesAKillRightAfterItAndARestart) {
  ASSERT_FALSE(LevelOneSolution().empty());
  TempDir dir;
  // Wins, then waits for a very long time: killed from here once the win is in the store.
  pid_t pid = Start(dir, 1, DrawSolution() + "click btnRun\nwait 100000\n");
  ASSERT_GT(pid, 0);
  bool booked = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !booked && std::chrono::steady_clock::now() < until;) {
    std::optional<json> record = Record(dir);
    booked = record && (*record)["level"] == 2;
    if (!booked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  EXPECT_EQ(Wait(pid), 128 + SIGKILL);
  ASSERT_TRUE(booked) << "the win was not stored within a minute";
  std::optional<json> record = Record(dir);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["level"], 2);

  // Started again, the game knows the player is on level 2 and books the next loss there.
  ASSERT_EQ(Play(dir, 2, "wait 0.5\nclick btnRun\nwait 10\n"), 0);
  record = Record(dir);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["level"], 2);
  EXPECT_EQ((*record)["levelCountMap"], (json{{"2", 1}}));
}

}  // namespace

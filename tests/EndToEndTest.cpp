// The real game binary, headless, driven by input scripts on a fresh data folder: a won, a lost
// and a killed play, read back from the player record in the store.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/GameBinary.h"
#include "helpers/TempDir.h"

namespace {

using nlohmann::json;

// Starts the game on `dir` with the script; returns the child's pid.
pid_t Start(const TempDir& dir, int level, const std::string& script) {
  const std::string scriptFile = (dir / ("script-" + std::to_string(level) + ".txt")).string();
  std::ofstream(scriptFile) << script;
  return SpawnGame({"--headless", "--data-dir", (dir / "data").string(), "--scene", "GameScene", "--level",
                    std::to_string(level), "--input", scriptFile});
}

int Play(const TempDir& dir, int level, const std::string& script) { return WaitGame(Start(dir, level, script)); }

// The player record as the store holds it now, or nothing.
std::optional<json> Record(const TempDir& dir) { return StoredPlayerRecord(dir / "data/prefs.sqlite"); }

TEST(EndToEnd, LevelOneWonWithItsSolutionMovesThePlayerOn) {
  ASSERT_FALSE(ShippedSolution(1).empty());
  TempDir dir;
  ASSERT_EQ(Play(dir, 1, DrawSolution(1) + "click btnRun\nwait 20\n"), 0);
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
  ASSERT_FALSE(ShippedSolution(1).empty());
  TempDir dir;
  // Wins, then waits for a very long time: killed from here once the win is in the store.
  pid_t pid = Start(dir, 1, DrawSolution(1) + "click btnRun\nwait 100000\n");
  ASSERT_GT(pid, 0);
  bool booked = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !booked && std::chrono::steady_clock::now() < until;) {
    std::optional<json> record = Record(dir);
    booked = record && (*record)["level"] == 2;
    if (!booked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  EXPECT_EQ(WaitGame(pid), 128 + SIGKILL);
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

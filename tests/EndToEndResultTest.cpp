// The result dialogs in the real game binary, headless, driven by input scripts on a fresh data
// folder: what the player ends up with, read back from the stored record and the log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/Files.h"
#include "helpers/GameBinary.h"
#include "helpers/TempDir.h"

namespace {

using nlohmann::json;

// Draws the solution, runs, and waits for the success dialog (interstitial included).
std::string WinLevel(int level) { return DrawSolution(level) + "click btnRun\nwait 20\n"; }
const char* const kLoseLevel = "wait 0.5\nclick btnRun\nwait 12\n";

class Game {
 public:
  // A new player, or one whose stored record is `record` (the rest of it a new player's).
  explicit Game(const std::optional<json>& record = std::nullopt) {
    std::filesystem::create_directories(dir / "data");
    if (record) {
      sqlite3* db = nullptr;
      sqlite3_open((dir / "data/prefs.sqlite").c_str(), &db);
      sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)", nullptr, nullptr, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES('tarnwell_player_key', ?)", -1, &st, nullptr);
      const std::string text = record->dump();
      sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_finalize(st);
      sqlite3_close(db);
    }
  }

  // Plays `level` with the script to its end; the exit code.
  int Play(int level, const std::string& script) {
    const std::string file = (dir / ("script-" + std::to_string(++runs) + ".txt")).string();
    std::ofstream(file) << script << "quit\n";
    return WaitGame(SpawnGame({"--headless", "--data-dir", (dir / "data").string(), "--scene", "GameScene", "--level",
                               std::to_string(level), "--input", file, "--seed", "7"}));
  }

  json Record() const { return StoredPlayerRecord(dir / "data/prefs.sqlite").value_or(json::object()); }

  // The numbers the log reports after `prefix`, in order, over every run so far.
  std::vector<int> Logged(const std::string& prefix) const {
    std::vector<int> out;
    const std::regex re(prefix + " (\\d+)");
    for (const std::string& line : FileLines(dir / "data/corvale.log")) {
      std::smatch m;
      if (std::regex_search(line, m, re)) out.push_back(std::stoi(m[1]));
    }
    return out;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : FileLines(dir / "data/corvale.log")) n += line.find(text) != std::string::npos;
    return n;
  }
  int SceneLoads() const { return Count("[info] scene GameScene"); }

  TempDir dir;
  int runs = 0;
};

TEST(EndToEndResult, AFirstWinOfLevelOnePaidThroughNextLeavesFiveDiamonds) {
  // A new player starts without diamonds.
  Game game;
  ASSERT_EQ(game.Play(1, WinLevel(1) + "click OnNextClicked\nwait 3\n"), 0);
  json record = game.Record();
  EXPECT_EQ(record["diamonds"], 5);
  EXPECT_EQ(record["level"], 2);
  EXPECT_EQ(game.SceneLoads(), 2) << "next opens the following level";
}

TEST(EndToEndResult, TheMultiplierVideoPaysMultiTimesFiveLessFiveOnlyWhenWatched) {
  // Watched to the end: paid, and the game goes on to level 2 by itself.
  Game watched;
  ASSERT_EQ(watched.Play(1, WinLevel(1) + "click WatchAdsClaimClicked\nwait 14\n"), 0);
  std::vector<int> multi = watched.Logged("multiplier");
  ASSERT_EQ(multi.size(), 1u);
  EXPECT_GE(multi[0], 5);
  EXPECT_LE(multi[0], 20);
  EXPECT_EQ(watched.Record()["diamonds"], multi[0] * 5 - 5);
  EXPECT_EQ(watched.SceneLoads(), 2);

  // Closed early: nothing, and next still pays the base reward.
  Game early;
  ASSERT_EQ(early.Play(1, WinLevel(1) + "click WatchAdsClaimClicked\nwait 1\nclick btnAdClose\nwait 2\n"
                                        "click OnNextClicked\nwait 3\n"),
            0);
  EXPECT_TRUE(early.Logged("multiplier").empty());
  EXPECT_EQ(early.Record()["diamonds"], 5);
}

TEST(EndToEndResult, AReplaysDiamondVideoCanBeWatchedTwiceForTwoAmounts) {
  Game game;
  ASSERT_EQ(game.Play(1, WinLevel(1) + "click OnNextClicked\nwait 3\n"), 0);
  ASSERT_EQ(game.Record()["diamonds"], 5);

  const std::string video = "click WatchAdsClaimClicked\nwait 10\nclick OnOkClicked\nwait 4\n";
  ASSERT_EQ(game.Play(1, WinLevel(1) + video + video + "click OnNextClicked\nwait 2\n"), 0);
  std::vector<int> paid = game.Logged("CorvaleSuccessComponent: video diamonds");
  ASSERT_EQ(paid.size(), 2u);
  for (int n : paid) {
    EXPECT_GE(n, 21);
    EXPECT_LE(n, 100);
  }
  json record = game.Record();
  EXPECT_EQ(record["diamonds"], 5 + paid[0] + paid[1]) << "the replay itself pays nothing";
  EXPECT_EQ(record["level"], 2);
}

TEST(EndToEndResult, TheFailDialogsSkipMarksTheLevelSkippedAndOpensTheNext) {
  Game skipped;
  ASSERT_EQ(skipped.Play(1, std::string(kLoseLevel) + "click OnSkipClicked\nwait 7\n"), 0);
  json record = skipped.Record();
  EXPECT_EQ(record["level"], 2);
  EXPECT_EQ(record["skipLevels"], json::array({1}));
  EXPECT_EQ(skipped.SceneLoads(), 2);

  // The video closed early skips nothing; the player restarts instead.
  Game early;
  ASSERT_EQ(
      early.Play(1, std::string(kLoseLevel) +
                        "click OnSkipClicked\nwait 1\nclick btnAdClose\nwait 2\nclick OnRestartClicked\nwait 1\n"),
      0);
  record = early.Record();
  EXPECT_EQ(record["level"], 1);
  EXPECT_EQ(record["skipLevels"], json::array());
  EXPECT_EQ(early.SceneLoads(), 2);
}

TEST(EndToEndResult, LevelSixLendsASkinAndTheNextWinOffersItFor200) {
  Game game(json{{"level", 6}, {"diamonds", 300}});
  // Won for the first time: next pays 5, then the free skin offer; its video lends a skin.
  ASSERT_EQ(game.Play(6, WinLevel(6) +
                             "click OnNextClicked\nwait 3\nclick OnClaimClicked\nwait 7\nclick OnOkClicked\nwait 3\n"),
            0);
  json record = game.Record();
  EXPECT_EQ(record["level"], 7);
  EXPECT_EQ(record["diamonds"], 305);
  EXPECT_EQ(game.SceneLoads(), 2);
  const json& trials = record["trySkinDict"];
  ASSERT_EQ(trials.size(), 1u) << trials;
  const std::string family = trials.begin().key();
  const int skin = trials.begin().value();
  EXPECT_GT(skin, 1);
  EXPECT_EQ(record["currentSkinMap"][family], skin);
  EXPECT_FALSE(record["allSkinMap"][family].contains(std::to_string(skin)));

  // The trial outlives the app; winning level 7 offers to buy it, and buying costs 200.
  ASSERT_EQ(game.Play(7, WinLevel(7) + "click OnNextClicked\nwait 3\nclick OnBuyClicked\nwait 2\n"), 0);
  record = game.Record();
  EXPECT_EQ(record["diamonds"], 305 + 5 - 200);
  EXPECT_EQ(record["trySkinDict"][family], 0);
  EXPECT_EQ(record["currentSkinMap"][family], skin);
  EXPECT_EQ(record["allSkinMap"][family][std::to_string(skin)], true);
  EXPECT_EQ(record["level"], 8);
}

}  // namespace

// The whole challenge loop with real processes: one game server, and the game binary, headless,
// driven by input scripts on three data folders (three phones). Player A makes a level on the
// level-creation screen, tries and wins it and uploads it; moderator M approves it in review mode; player B finds it in
// the lobby's Newest tab, plays it and wins; the server then counts one play and one win for it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/GameBinary.h"
#include "helpers/LiveServer.h"
#include "helpers/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A phone: its data folder, with its own device id (on one machine they would all share one).
struct Phone {
  fs::path dir;
  std::string device;
};

Phone NewPhone(const TempDir& root, const std::string& name) {
  Phone p{root / name, "phone-" + name};
  fs::create_directories(p.dir);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((p.dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
      "INSERT OR REPLACE INTO prefs(key, value) VALUES ('deviceId', '" +
      p.device + "');";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return p;
}

// Runs the game on the phone with the script; fails the test with what it printed when it does
// not end well.
void Play(const Phone& p, const LiveServer& server, const std::string& scene, const std::string& script) {
  const fs::path file = p.dir / ("script-" + scene + ".txt");
  std::ofstream(file) << script;
  GameRun run = RunGame({"--headless", "--data-dir", p.dir.string(), "--server", server.url(), "--scene", scene,
                         "--input", file.string()});
  EXPECT_EQ(run.exitCode, 0) << scene << ":\n" << run.err.substr(run.err.size() > 6000 ? run.err.size() - 6000 : 0);
}

// A's level: a sheep on its way to grass with a wolf behind it, kept off by four stakes.
const char* kPaint = "pick sheep\ncell 5 5\npick grass\ncell 5 9\npick wolf\ncell 5 2\n";
const std::vector<std::pair<int, int>> kFence = {{5, 3}, {4, 2}, {6, 2}, {5, 1}};

std::string Stakes() {
  std::string s;
  for (auto [x, y] : kFence) s += "cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return s;
}

TEST(ChallengeEndToEnd, AMadeLevelIsApprovedThenFoundPlayedAndWonByAnotherPlayer) {
  TempDir root;
  LiveServer server(root / "server");
  ASSERT_GT(server.port(), 0) << server.Stderr();
  Phone a = NewPhone(root, "A"), b = NewPhone(root, "B"), m = NewPhone(root, "M");

  // M's first visit logs this phone in; the operator then names its player a moderator.
  Play(m, server, "ReviewScene", "wait-http\nexpect-scene ReviewScene\n");
  std::optional<nlohmann::json> record = StoredPlayerRecord(m.dir / "prefs.sqlite");
  ASSERT_TRUE(record);
  const int moderatorId = (*record)["playerId"];
  ASSERT_GT(moderatorId, 0);
  server.Start({"--moderator", std::to_string(moderatorId)});
  ASSERT_GT(server.port(), 0) << server.Stderr();

  // A makes the level from the lobby, tries it, wins and uploads it from the try's dialog, with
  // a login of this phone alone (the social login declined).
  Play(a, server, "StartScene",
       std::string("click ChallengeClicked\nwait-http\nclick CreateLevelClicked\nwait 0.5\n"
                   "expect-scene WormEditorScene\n") +
           kPaint + "wait 0.5\nclick OnTryClicked\nwait 0.5\nexpect-scene GameScene\n" + Stakes() +
           "click btnRun\nwait 15\nclick UploadClicked\nwait 0.5\nclick CloseClicked\nwait-http\n"
           "click OnOkClicked\nwait-http\nexpect-scene MyLevelScene\n");
  LiveServer::Player author = server.LogIn(a.device);
  nlohmann::json mine = server.Signed("/level_auth/my_list", author, {{"v", 0}});
  ASSERT_EQ(mine["data"].size(), 1u);
  const int level = mine["data"][0]["_id"];
  EXPECT_FALSE(mine["data"][0]["approved"].get<bool>());
  // The try's winning stakes went up with the board as its hint.
  nlohmann::json content = nlohmann::json::parse(mine["data"][0]["content"].get<std::string>());
  EXPECT_EQ(content["bricks"].size(), 3u);
  EXPECT_EQ(content["hints"].size(), kFence.size());

  // M approves it in review mode; the list then ends.
  Play(m, server, "ReviewScene",
       "wait-http\n"
       "click ReviewItem\n"
       "wait 1\n"
       "expect-scene GameScene\n"
       "click OnApprovedClicked\n"
       "wait-http\n"
       "click OnOkClicked\n"
       "wait-http\n"
       "expect-scene ReviewScene\n");
  EXPECT_TRUE(server.MyLevel(author, level)["approved"].get<bool>());

  // B finds it under Newest and wins it.
  std::string play =
      "click ChallengeClicked\n"
      "wait-http\n"
      "click tabNewest\n"
      "wait-http\n"
      "click LevelEditorItem\n"
      "wait 1\n"
      "expect-scene GameScene\n";
  play += Stakes() + "click btnRun\nwait 30\nwait-http\n";
  Play(b, server, "StartScene", play);
  std::optional<nlohmann::json> bRecord = StoredPlayerRecord(b.dir / "prefs.sqlite");
  ASSERT_TRUE(bRecord);
  EXPECT_EQ((*bRecord)["playedChallengeList"], nlohmann::json::array({level}));

  nlohmann::json counted = server.MyLevel(author, level);
  EXPECT_EQ(counted["challengeCount"], 1);
  EXPECT_EQ(counted["winCount"], 1);
}

}  // namespace

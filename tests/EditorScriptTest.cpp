// The design tool end to end, as a designer drives the game binary: a new level is drawn after the
// last one of the table, tried and won (which gives it its hint), and saved to the real game
// server's level-saving service, whose saved table is read back.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "flow/GameMan.h"
#include "helpers/GameBinary.h"
#include "helpers/GameServer.h"
#include "helpers/TempDir.h"
#include "runtime/Storage.h"

namespace {

TEST(EditorScript, DrawTryWinSaveAndReadTheTableBack) {
  if (!GameServer::Built()) GTEST_SKIP() << "no " << GameServer::Binary();
  TempDir dir;
  GameServer server(dir / "server", "editor-script-secret");
  ASSERT_GT(server.port(), 0);
  // The design tool saves where the store says.
  std::filesystem::create_directories(dir / "data");
  ASSERT_TRUE(rt::Storage::Open(dir / "data" / "prefs.sqlite"));
  rt::Storage::SetString(GameMan::kServerUrlKey, server.url());
  rt::Storage::Close();

  const std::vector<std::string> script = {
      "expect-scene EditorHomeScene", "type levelField 500", "type groupField A", "click OnEditor", "wait 0.5",
      "expect-scene EditorScene",
      // A sheep on its way to grass, a wolf behind it.
      "pick sheep", "cell 5 5", "pick grass", "cell 5 9", "pick wolf", "cell 5 2", "type woodField 4",
      "click OnTryClicked", "wait 0.5", "expect-scene GameScene",
      // Fence the wolf in and run.
      "cell 5 3", "cell 4 2", "cell 6 2", "cell 5 1", "click btnRun", "wait 15", "click OnCloseClicked", "wait 0.5",
      "click BackClicked", "wait 0.5", "expect-scene EditorScene", "click OnSaveClicked", "wait-http 30", "wait 0.5",
      "click OnOkClicked", "quit"};
  {
    std::ofstream out(dir / "script.txt");
    for (const std::string& line : script) out << line << "\n";
  }
  GameRun run = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--scene", "EditorHomeScene", "--input",
                         (dir / "script.txt").string()},
                        {"NO_PROXY=127.0.0.1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::ifstream saved(dir / "server" / "saved" / "LevelConfigs_1.json");
  ASSERT_TRUE(saved) << "no saved table";
  std::stringstream text;
  text << saved.rdbuf();
  const nlohmann::json table = nlohmann::json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(table.is_array()) << text.str();
  // The whole table of the group, the new level last under the next free id.
  ASSERT_GT(table.size(), 1u);
  EXPECT_EQ(table[0]["id"], 1);
  const nlohmann::json& level = table.back();
  EXPECT_EQ(level["id"], table.size());
  EXPECT_EQ(level["width"], 24);
  EXPECT_EQ(level["woodCount"], 4);
  EXPECT_EQ(level["bricks"], nlohmann::json::parse(R"([{"x":5,"y":5,"id":1,"f":0},{"x":5,"y":9,"id":25,"f":0},
                                                       {"x":5,"y":2,"id":2,"f":0}])"));
  // The won try's stakes, in the order they were placed, are the hint.
  EXPECT_EQ(level["points"], nlohmann::json::parse(R"([{"x":5,"y":3},{"x":4,"y":2},{"x":6,"y":2},{"x":5,"y":1}])"));
}

}  // namespace

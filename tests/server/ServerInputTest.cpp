// Hostile and malformed input, the level-saving service, and durability across a kill.
#include "ServerKit.h"

namespace servertest {
namespace {

// Each bad request must bring an HTTP status, a positive errno and a text errmsg, and the same
// process must then still log in, store a level and list it before it exits with 0 on SIGTERM.
TEST(ServerInputTest, BadInputIsAFailureReplyNeverACrash) {
  ServerProcess server(TempDir("input"), {"--moderator", "1"});
  Client client(server.port());
  // The device id itself holds a quote and SQL. The same text logs in again further down and must
  // find this player id.
  Login me = client.LogIn("'; DROP TABLE players; --");
  ASSERT_GT(me.playerId, 0);
  // Most cases spoil one thing in an otherwise plausible request. The id 4294967297 is 2^32 + 1:
  // cut to 32 bits it would become 1, so it has to be refused, not narrowed.
  struct Case {
    const char* what;
    std::string path, body;
    int status;
  } cases[] = {
      {"not JSON", "/level/list", "limit=5&type=3", 400},
      {"truncated JSON", "/level/list", R"({"limit":5,"type":)", 400},
      {"a JSON array", "/level/list", "[1,2,3]", 400},
      {"a JSON text", "/level/challenge_count", "\"levelId\"", 400},
      {"an empty body", "/level/win_count", "", 400},
      {"type as text", "/level/list", R"({"limit":5,"type":"3","excludes":[],"v":0})", 400},
      {"limit as a fraction", "/level/list", R"({"limit":5.5,"type":3,"excludes":[],"v":0})", 400},
      {"excludes not ids", "/level/list", R"({"limit":5,"type":3,"excludes":["1 OR 1=1"],"v":0})", 400},
      {"excludes an object", "/level/list", R"({"limit":5,"type":3,"excludes":{"a":1},"v":0})", 400},
      {"a huge float", "/level/challenge_count", R"({"levelId":1e999,"v":0})", 400},
      {"a huge integer", "/level/challenge_count", R"({"levelId":99999999999999999999999,"v":0})", 400},
      {"an id past 32 bits", "/level/win_count", R"({"levelId":4294967297,"v":0})", 400},
      {"levelId as SQL", "/level/challenge_count", R"({"levelId":"1; DELETE FROM levels","v":0})", 400},
      {"like as a number", "/level/feedback", R"({"like":1,"levelId":1})", 400},
      {"deeply nested", "/level/list", std::string(5000, '[') + std::string(5000, ']'), 400},
      {"a path not served", "/level/../session/login", "{}", 404},
      {"a path of the old profile service", "/profile/get", "{}", 404},
      {"an unknown path", "/admin", "{}", 404},
  };
  // A lost connection leaves status at 0 and Errno() at -1, so a crash fails these checks just as
  // a wrong reply does.
  for (const Case& c : cases) {
    Reply r = client.Post(c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_GT(r.Errno(), 0) << c.what << ": " << r.body;
    EXPECT_TRUE(r.json["errmsg"].is_string()) << c.what;
  }
  // Over 64 KiB, and a GET.
  Reply big = client.Post("/level/list", std::string(64 * 1024 + 1, ' '));
  // The body is 65537 spaces, one byte past the limit. It is not JSON either, so the 413 shows
  // that the size is judged before the content.
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.Errno(), 1);
  auto get = client.http().Get("/level/list");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
  // The SQL-looking device id was stored as a text; the tables are whole.
  EXPECT_EQ(client.LogIn("'; DROP TABLE players; --").playerId, me.playerId);
  Reply up = client.Signed("/level_auth/upload", me, {{"content", BuiltInLevel(0).dump()}, {"playerName", "x'); --"}});
  EXPECT_EQ(up.Errno(), 0) << up.body;
  EXPECT_EQ(Ids(client.Signed("/level_auth/my_list", me, {})).size(), 1u);
  // Still serving, and it stops cleanly.
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_NE(server.Stderr().find("stopped"), std::string::npos);
}

// Accepted tables go to numbered files, one per post, and the file must hold exactly the bytes
// that were posted. Refused posts must leave nothing in the directory.
TEST(ServerInputTest, SavedLevelTablesAreWrittenWholeAndNeverOverwritten) {
  ServerProcess server(TempDir("save"));
  Client client(server.port());
  Json table = Json::parse(ReadFile(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json"));
  Json two = Json::array({table[0], table[1]});
  // A level whose points are null is still accepted, as the first save below shows.
  two[1]["points"] = nullptr;
  // The texts are dumped once and used both for the post and for the comparison, so the files are
  // checked byte for byte and not merely as equal JSON.
  const std::string first = two.dump(), second = Json::array({table[2]}).dump();
  Reply a = client.PostForm("/save_supply_area", {{"content", first}});
  Reply b = client.PostForm("/save_supply_area", {{"content", second}});
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "saved LevelConfigs_1.json");
  EXPECT_EQ(b.body, "saved LevelConfigs_2.json");
  EXPECT_EQ(ReadFile(server.dataDir() + "/saved/LevelConfigs_1.json"), first);
  EXPECT_EQ(ReadFile(server.dataDir() + "/saved/LevelConfigs_2.json"), second);
  // The whole built-in table, far over the protocol's 64 KiB once form-encoded.
  Reply whole = client.PostForm("/save_supply_area", {{"content", table.dump()}});
  EXPECT_EQ(whole.body, "saved LevelConfigs_3.json");
  EXPECT_EQ(ReadFile(server.dataDir() + "/saved/LevelConfigs_3.json"), table.dump());
  EXPECT_EQ(client.PostForm("/save_supply_area", {{"content", std::string(5 * 1024 * 1024, 'a')}}).status, 413);

  // Both variants start from table[0], which was accepted above, so the single changed value is
  // the reason for the refusal.
  Json offBoard = Json::array({table[0]});
  offBoard[0]["bricks"][0]["x"] = 30;
  Json badType = Json::array({table[0]});
  badType[0]["width"] = "24";
  for (const std::string& content :
       {std::string("not json"), std::string("[]"), std::string("{}"), offBoard.dump(), badType.dump()}) {
    Reply r = client.PostForm("/save_supply_area", {{"content", content}});
    EXPECT_EQ(r.status, 400) << content;
    EXPECT_GT(r.Errno(), 0) << content;
  }
  EXPECT_EQ(client.PostForm("/save_supply_area", {{"other", "1"}}).status, 400);
  // Counting comes after the refusals: three files means that no refused post used up a number or
  // left a partial file. rfind with position 0 tests for a prefix, so a leftover under another
  // name fails too.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(server.dataDir() + "/saved")) {
    ++files;
    EXPECT_EQ(e.path().filename().string().rfind("LevelConfigs_", 0), 0u) << e.path();
  }
  EXPECT_EQ(files, 3u);
}

// Four threads send counts until the process is killed, then a new process on the same directory
// must show at least what the clients saw acknowledged. The login, the uploads and the review must
// have survived as well.
TEST(ServerInputTest, AKilledServerLosesNoAcknowledgedWrite) {
  const std::string dir = TempDir("kill");
  // The kill waits for 100 accepted counts from one address. With a small limit, such as the 5 in
  // ServerRateLimitTest, that wait might not end.
  ServerProcess server(dir, {"--moderator", "1", "--count-limit", "0"});
  std::vector<int> ids;
  Login mod;
  std::atomic<int> plays{0};
  {
    Client client(server.port());
    mod = client.LogIn("mod");
    for (int i = 0; i < 3; ++i) {
      Reply r = client.Signed("/level_auth/upload", mod, {{"content", BuiltInLevel(i).dump()}, {"playerName", ""}});
      ASSERT_EQ(r.Errno(), 0);
      ids.push_back(r.json["data"]["_id"].get<int>());
    }
    // Just the first of the three levels is approved, which is why the public list holds one id
    // after the restart while my_list holds three.
    ASSERT_EQ(
        client.Signed("/tools/review", mod, {{"levelId", ids[0]}, {"approved", true}, {"deleted", false}}).Errno(), 0);
  }
  // Counts from four clients at once; the kill comes while they are still sending.
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&] {
      // A client per thread sends one request at a time, so at most four requests are unanswered
      // at the kill. The upper bound at the end rests on this.
      Client c(server.port());
      for (int i = 0; i < 200; ++i) {
        Reply r = c.Post("/level/challenge_count", Json{{"levelId", ids[0]}, {"v", 0}});
        // Status 0 means no HTTP response came, which here marks the killed server, so the thread
        // stops sending.
        if (r.status == 0) return;
        if (r.Errno() == 0) ++plays;
      }
    });
  while (plays < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.Signal(SIGKILL);
  // Joining first makes plays final; a reply already received may still be counted after the
  // signal is sent.
  for (auto& t : senders) t.join();
  EXPECT_EQ(server.Wait(), 128 + SIGKILL);

  // The data directory is kept and the port is chosen anew, so a new Client is made from port()
  // after this call.
  server.Start({"--moderator", "1"});
  Client client(server.port());
  Reply mine = client.Signed("/level_auth/my_list", mod, {});  // the session survived too
  ASSERT_EQ(mine.Errno(), 0) << mine.body;
  EXPECT_EQ(Ids(mine).size(), 3u);
  Reply listed = client.Post("/level/list", Json{{"limit", 5}, {"type", 3}, {"excludes", Json::array()}, {"v", 0}});
  ASSERT_EQ(Ids(listed), std::vector<int>{ids[0]});
  // Every acknowledged count is there; at most the ones in flight at the kill went in unacknowledged.
  const int stored = listed.json["data"][0]["challengeCount"].get<int>();
  // With 130 acknowledged counts, for example, the stored number may be anything from 130 to 134.
  EXPECT_GE(stored, plays.load());
  EXPECT_LE(stored, plays.load() + 4);
}

}  // namespace
}  // namespace servertest

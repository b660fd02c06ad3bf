// Cases only PostgreSQL has: several server processes on one database.
#include <cstdlib>

#include <pqxx/pqxx>

#include "ServerKit.h"

namespace servertest {
namespace {

// The database pg_server.sh made for a data folder.
std::string DatabaseOf(const std::string& dataDir) {
  // The name is read from a file, so trailing newlines and spaces are trimmed before it becomes
  // the last part of a connection string.
  std::string name = ReadFile(dataDir + "/pg-database");
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  // The variable is set by the time a test runs: main in PgTestMain.cpp returns early when it is
  // unset or empty.
  return std::string(std::getenv("CORVALE_TEST_PG")) + " dbname=" + name;
}

// GoogleTest builds a new fixture for each test, so each one starts its own pair of servers.
class PgSharedTest : public testing::Test {
 protected:
  // Both processes on one data folder, so on one database.
  PgSharedTest()
      : first(TempDir("pg-shared"), {"--moderator", "1", "--count-limit", "0"}),
        second(first.dataDir(), {"--moderator", "1", "--count-limit", "0"}) {}

  // Order matters here: second takes its data folder from first, and the clients below read both
  // ports, so the servers must be declared before them.
  ServerProcess first, second;
  Client one{first.port()}, two{second.port()};
};

TEST_F(PgSharedTest, TwoServersServeTheSamePlayersAndLevels) {
  ASSERT_NE(first.port(), second.port());
  // Must stay the first login, since both servers were started with --moderator 1 and the review
  // call below is signed by this player.
  Login moderator = one.LogIn("moderator");  // id 1
  Login author = two.LogIn("author");
  // A login on one process signs requests on the other, both ways.
  EXPECT_EQ(two.Signed("/level_auth/my_list", moderator, {}).Errno(), 0);
  EXPECT_EQ(one.Signed("/level_auth/my_list", author, {}).Errno(), 0);
  EXPECT_EQ(one.LogIn("author").playerId, author.playerId);

  Reply up = one.Signed("/level_auth/upload", author, {{"content", BuiltInLevel(0).dump()}, {"playerName", ""}});
  ASSERT_EQ(up.Errno(), 0) << up.body;
  const int id = up.json["data"]["_id"].get<int>();
  EXPECT_EQ(Ids(two.Signed("/level_auth/my_list", author, {})), std::vector<int>{id});
  ASSERT_EQ(two.Signed("/tools/review", moderator, {{"levelId", id}, {"approved", true}, {"deleted", false}}).Errno(),
            0);
  const Json newest = {{"limit", 10}, {"type", 3}, {"excludes", Json::array()}, {"v", 0}};
  EXPECT_EQ(Ids(two.Post("/level/list", newest)), std::vector<int>{id});
  // Counts from both processes add up.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(one.Post("/level/challenge_count", Json{{"levelId", id}, {"v", 0}}).Errno(), 0);
    EXPECT_EQ(two.Post("/level/challenge_count", Json{{"levelId", id}, {"v", 0}}).Errno(), 0);
  }
  Reply listed = one.Post("/level/list", newest);
  ASSERT_EQ(Ids(listed), std::vector<int>{id});
  // Three rounds with one count sent to each process: 3 * 2 = 6.
  EXPECT_EQ(listed.json["data"][0]["challengeCount"].get<int>(), 6);
  // Removed on one, gone from the other's lists.
  EXPECT_EQ(one.Signed("/level_auth/delete", author, {{"levelId", id}}).Errno(), 0);
  EXPECT_TRUE(Ids(two.Post("/level/list", newest)).empty());
}

TEST_F(PgSharedTest, OneNewDeviceLoggingInOnBothAtOnceIsOnePlayer) {
  // Sized up front so each thread writes only its own slot and needs no lock; the slots are read
  // after the joins.
  std::vector<int64_t> ids(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Odd threads go to the first server and even ones to the second, four logins each.
      Client c(t % 2 ? first.port() : second.port());
      ids[t] = c.LogIn("one-device", t == 0 ? "" : "one-account").playerId;
    });
  for (auto& t : threads) t.join();
  for (int64_t id : ids) EXPECT_EQ(id, ids[0]);
  // Equal ids alone would also pass if every slot were still 0.
  EXPECT_GT(ids[0], 0);
}

TEST_F(PgSharedTest, OnlyTheTokensHashIsStored) {
  Login me = one.LogIn("hashed");
  pqxx::connection db(DatabaseOf(first.dataDir()));
  pqxx::nontransaction n(db);
  pqxx::result rows = n.exec("SELECT token_hash, secret FROM sessions");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].as<std::string>(), server::Sha256Hex(me.token));
  EXPECT_EQ(rows[0][1].as<std::string>(), me.secret);
  // The raw token is compared with both columns, so it may appear in neither.
  EXPECT_TRUE(n.exec_params("SELECT 1 FROM sessions WHERE token_hash = $1 OR secret = $1", me.token).empty());
}

TEST_F(PgSharedTest, ConnectionsCutByTheDatabaseAreOpenedAgain) {
  Login me = one.LogIn("cut");
  ASSERT_EQ(one.Signed("/level_auth/my_list", me, {}).Errno(), 0);
  pqxx::connection db(DatabaseOf(first.dataDir()));
  pqxx::nontransaction n(db);
  // Leaves out this test's own connection, and other databases on the cluster.
  const auto cut = n.exec(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
      "pg_backend_pid()");
  // One row per connection ended; with none, the loop below would prove nothing.
  ASSERT_FALSE(cut.empty());
  // Every pooled connection of both servers is gone; the next calls open new ones.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(one.Signed("/level_auth/my_list", me, {}).Errno(), 0) << i;
    EXPECT_EQ(two.Signed("/level_auth/my_list", me, {}).Errno(), 0) << i;
  }
  EXPECT_EQ(two.LogIn("cut").playerId, me.playerId);
}

}  // namespace
}  // namespace servertest

// Uploads, edits, lists, counts, review and removal.
#include "ServerKit.h"

namespace servertest {
namespace {

// The server is declared before the client because members are built in that order and the client
// needs its port. The moderator has to log in first: a fresh database gives that player id 1, the
// id named by --moderator. A count limit of 0 lets the tests send dozens of counts.
class ServerLevelsTest : public testing::Test {
 protected:
  ServerLevelsTest() : server(TempDir("levels"), {"--moderator", "1", "--count-limit", "0"}), client(server.port()) {
    moderator = client.LogIn("moderator");  // the first player: id 1
    author = client.LogIn("author");
    player = client.LogIn("player");
  }
  // Sends a false player name on purpose, so that a test can show the server puts its own in
  // place. Returns 0 after a refused upload, with the failure already recorded.
  int Upload(const Login& who, const Json& level) {
    Reply r = client.Signed("/level_auth/upload", who, {{"content", level.dump()}, {"playerName", "Mallory"}});
    EXPECT_EQ(r.Errno(), 0) << r.body;
    return r.Errno() == 0 ? r.json["data"]["_id"].get<int>() : 0;
  }
  void Approve(int id) {
    EXPECT_EQ(
        client.Signed("/tools/review", moderator, {{"levelId", id}, {"approved", true}, {"deleted", false}}).Errno(),
        0);
  }
  // Unsigned, as the public lists need no session. The type picks the selection and order: the
  // tests below expect recommended levels for 1 and the newest first for 3.
  Reply List(int type, int limit, Json excludes = Json::array()) {
    return client.Post("/level/list", Json{{"limit", limit}, {"type", type}, {"excludes", excludes}, {"v", 0}});
  }
  // Returns the errno, so that refusals can be told apart: 5 for an unknown or deleted level, 6
  // for a win without a play to match.
  int Count(const char* path, int id) { return client.Post(path, Json{{"levelId", id}, {"v", 0}}).Errno(); }

  ServerProcess server;
  Client client;
  Login moderator, author, player;
};

// A new level must be visible to its author and to the moderator's review list, but not in the
// public list.
TEST_F(ServerLevelsTest, AnUploadIsKeptWithTheAccountsNameAndWaitsForReview) {
  ASSERT_EQ(moderator.playerId, 1);
  const Json level = BuiltInLevel(0);
  const int id = Upload(author, level);
  ASSERT_GT(id, 0);
  Reply mine = client.Signed("/level_auth/my_list", author, {});
  // A fatal check, because the lines below index the first entry.
  ASSERT_EQ(Ids(mine), std::vector<int>{id});
  const Json& l = mine.json["data"][0];
  EXPECT_EQ(l["playerId"], author.playerId);
  EXPECT_EQ(l["playerName"], "Player " + std::to_string(author.playerId));  // never the body's
  // Compared as text: the level has to come back with the bytes that were sent, not as a rewritten
  // equivalent.
  EXPECT_EQ(l["content"], level.dump());
  EXPECT_EQ(l["approved"], false);
  EXPECT_EQ(l["deleted"], false);
  EXPECT_EQ(l["challengeCount"], 0);
  EXPECT_EQ(l["createdAt"].get<std::string>().size(), 24u);  // 2026-12-25T04:08:30.123Z
  for (const char* key : {"_id", "playerId", "playerName", "content", "likeCount", "challengeCount", "winCount",
                          "createdAt", "deleted", "approved"})
    EXPECT_TRUE(l.contains(key)) << key;
  EXPECT_TRUE(Ids(List(3, 10)).empty());  // not public before review
  EXPECT_EQ(Ids(client.Signed("/level/review_list", moderator, {})), std::vector<int>{id});
}

// Faulty levels are refused with errno 6 and a message, and none may leave a row behind. The cases
// run from broken JSON through bad sizes and placements to levels whose hints do not amount to a
// proper win.
TEST_F(ServerLevelsTest, EveryFaultOfAnUploadedLevelIsRefused) {
  // Each call loads a fresh valid level and applies one change, so no fault carries over into the
  // next case.
  auto with = [](auto change) {
    Json l = BuiltInLevel(0);
    change(l);
    return l.dump();
  };
  Json tooMany = Json::array();
  // 577 is 24 * 24 + 1, one more than the board has cells. The modulo brings the last brick, i =
  // 576, back to (0, 0), so all positions stay on the board.
  for (int i = 0; i < 577; ++i) tooMany.push_back({{"x", i % 24}, {"y", (i / 24) % 24}, {"id", 3}, {"f", 0}});
  // One brick of id 1, the id the "no sheep" case removes, stands alone at (0, 0). The hint at (5,
  // 5) is on the board and on a free cell, so placement is not what gets it refused.
  const std::string lonelySheep = Json{{"width", 24},
                                       {"height", 24},
                                       {"bricks", {{{"x", 0}, {"y", 0}, {"id", 1}, {"f", 0}}}},
                                       {"hints", {{{"x", 5}, {"y", 5}, {"d", 0}}}}}
                                      .dump();
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"not JSON", "{\"width\":24,"},
      {"an array", "[]"},
      {"another size", with([](Json& l) { l["width"] = 23; })},
      {"a size as text", with([](Json& l) { l["width"] = "24"; })},
      {"a huge size", with([](Json& l) { l["height"] = 1e300; })},
      {"an unknown element", with([](Json& l) { l["bricks"][0]["id"] = 999; })},
      {"an element off the board", with([](Json& l) { l["bricks"][0]["x"] = 24; })},
      {"a wide element hanging over the edge", with([](Json& l) {
         // Column 23 is the last on a board 24 wide, so a check of x alone would let this pass;
         // the element's width has to be counted too.
         l["bricks"].push_back({{"x", 23}, {"y", 0}, {"id", 15}, {"f", 0}});
       })},
      {"no sheep", with([](Json& l) {
         // Bricks are copied into a new array, since erasing from l["bricks"] inside the loop
         // would upset its iterators.
         Json kept = Json::array();
         for (auto& b : l["bricks"])
           if (b["id"] != 1) kept.push_back(b);
         l["bricks"] = kept;
       })},
      {"too many bricks", with([&](Json& l) { l["bricks"] = tooMany; })},
      {"bricks not an array", with([](Json& l) { l["bricks"] = "many"; })},
      {"a hint off the board", with([](Json& l) { l["hints"][0]["x"] = -1; })},
      {"a hint on a taken cell", with([](Json& l) {
         // Takes the position of the first brick, so the hint is on the board but its cell is
         // occupied.
         l["hints"][0] = {{"x", l["bricks"][0]["x"]}, {"y", l["bricks"][0]["y"]}, {"d", 0}};
       })},
      {"no hints", with([](Json& l) { l["hints"] = Json::array(); })},
      {"hints that do not win", with([](Json& l) {
         l["hints"] = {{{"x", 0}, {"y", 0}, {"d", 0}}};
       })},
      {"won without stakes", lonelySheep},
  };
  for (const Case& c : cases) {
    Reply r = client.Signed("/level_auth/upload", author, {{"content", c.content}, {"playerName", ""}});
    EXPECT_EQ(r.Errno(), 6) << c.what << ": " << r.body;
    EXPECT_FALSE(r.json["errmsg"].get<std::string>().empty()) << c.what;
  }
  // Asked after all the refusals, so one wrongly stored level is enough to fail it.
  EXPECT_TRUE(Ids(client.Signed("/level_auth/my_list", author, {})).empty());
  // Content that is not a text at all is a bad request.
  EXPECT_EQ(client.Signed("/level_auth/upload", author, {{"content", BuiltInLevel(0)}}).Errno(), 1);
}

// The refusals differ by reason: 4 for another player's level, 5 for an unknown id, 6 for bad
// content. A successful edit takes an approved level out of the public list until it is reviewed
// again.
TEST_F(ServerLevelsTest, OnlyTheAuthorEditsAndAnEditGoesBackToReview) {
  const int id = Upload(author, BuiltInLevel(0));
  Approve(id);
  ASSERT_EQ(Ids(List(3, 10)), std::vector<int>{id});
  const std::string edited = BuiltInLevel(1).dump();
  Reply refused = client.Signed("/level_auth/edit", player, {{"content", edited}, {"playerName", ""}, {"id", id}});
  EXPECT_EQ(refused.Errno(), 4);
  EXPECT_EQ(client.Signed("/level_auth/edit", author, {{"content", edited}, {"playerName", ""}, {"id", 9999}}).Errno(),
            5);
  EXPECT_EQ(client.Signed("/level_auth/edit", author, {{"content", "{}"}, {"playerName", ""}, {"id", id}}).Errno(), 6);
  EXPECT_EQ(client.Signed("/level_auth/edit", author, {{"content", edited}, {"playerName", ""}, {"id", id}}).Errno(),
            0);
  EXPECT_TRUE(Ids(List(3, 10)).empty());
  Reply review = client.Signed("/level/review_list", moderator, {});
  // The id is unchanged: an edit replaces the content of the same level and adds no second one.
  ASSERT_EQ(Ids(review), std::vector<int>{id});
  EXPECT_EQ(review.json["data"][0]["content"], edited);
}

// Deleting is a mark, not a removal: the level leaves the public list but stays in the author's
// own with deleted set. Another player is refused, and so is the moderator, who can take a level
// down through /tools/review.
TEST_F(ServerLevelsTest, OnlyTheAuthorDeletes) {
  const int id = Upload(author, BuiltInLevel(0));
  Approve(id);
  Reply refused = client.Signed("/level_auth/delete", player, {{"levelId", id}});
  EXPECT_EQ(refused.Errno(), 4);
  EXPECT_FALSE(refused.json["errmsg"].get<std::string>().empty());
  EXPECT_EQ(client.Signed("/level_auth/delete", moderator, {{"levelId", id}}).Errno(), 4);
  EXPECT_EQ(Ids(List(3, 10)), std::vector<int>{id});
  EXPECT_EQ(client.Signed("/level_auth/delete", author, {{"levelId", id}}).Errno(), 0);
  EXPECT_TRUE(Ids(List(3, 10)).empty());
  Reply mine = client.Signed("/level_auth/my_list", author, {});
  ASSERT_EQ(Ids(mine), std::vector<int>{id});
  EXPECT_EQ(mine.json["data"][0]["deleted"], true);
  // The content is valid, so the 6 comes from the level being deleted.
  EXPECT_EQ(
      client.Signed("/level_auth/edit", author, {{"content", BuiltInLevel(0).dump()}, {"playerName", ""}, {"id", id}})
          .Errno(),
      6);
  // For a count, a deleted level is answered like an id that does not exist.
  EXPECT_EQ(Count("/level/challenge_count", id), 5);
}

// The same tool requests are first sent by an ordinary player, then the moderator's calls are
// followed through the review list, the public list and the recommended list.
TEST_F(ServerLevelsTest, ReviewToolsAreForModeratorsOnly) {
  const int first = Upload(author, BuiltInLevel(0));
  const int second = Upload(author, BuiltInLevel(1));
  const int third = Upload(player, BuiltInLevel(2));
  // The bodies name an existing level and are complete, so the sender's role is what gets them
  // refused with 4.
  const std::pair<const char*, Json> tools[] = {
      {"/level/review_list", {}},
      {"/tools/review", {{"levelId", first}, {"approved", true}, {"deleted", false}}},
      {"/tools/recommend", {{"levelId", first}}},
      {"/tools/fix_win_rate", {}},
      {"/tools/fix_like_rate", {}},
      {"/tools/cancel_recommend", {}},
  };
  for (const auto& [path, body] : tools) {
    Reply r = client.Signed(path, author, body);
    EXPECT_EQ(r.Errno(), 4) << path << ": " << r.body;
    EXPECT_FALSE(r.json.contains("data")) << path;
  }
  // The refused review and recommendation above must have had no effect, or the first level would
  // be listed here.
  EXPECT_TRUE(Ids(List(3, 10)).empty());
  // Oldest first; reviewed levels leave the list.
  EXPECT_EQ(Ids(client.Signed("/level/review_list", moderator, {})), (std::vector<int>{first, second, third}));
  Approve(first);
  Reply reject =
      client.Signed("/tools/review", moderator, {{"levelId", second}, {"approved", false}, {"deleted", true}});
  EXPECT_EQ(reject.Errno(), 0);
  EXPECT_EQ(reject.json["errmsg"], "reviewed");
  // Approval and rejection both settle a level; the untouched third one is still waiting.
  EXPECT_EQ(Ids(client.Signed("/level/review_list", moderator, {})), std::vector<int>{third});
  EXPECT_EQ(Ids(List(3, 10)), std::vector<int>{first});
  EXPECT_EQ(
      client.Signed("/tools/review", moderator, {{"levelId", 4242}, {"approved", true}, {"deleted", false}}).Errno(),
      5);
  // A recommendation approves; a rejected level cannot be recommended; cancelling clears them all.
  EXPECT_EQ(client.Signed("/tools/recommend", moderator, {{"levelId", third}}).Errno(), 0);
  EXPECT_EQ(client.Signed("/tools/recommend", moderator, {{"levelId", second}}).Errno(), 6);
  // Third was never reviewed by hand, so it becomes public through the recommendation.
  EXPECT_EQ(Ids(List(1, 10)), std::vector<int>{third});
  EXPECT_EQ(client.Signed("/tools/cancel_recommend", moderator, {}).Errno(), 0);
  EXPECT_TRUE(Ids(List(1, 10)).empty());
  // Newest first. Cancelling ended the recommendation but not the approval that came with it, so
  // third stays public.
  EXPECT_EQ(Ids(List(3, 10)), (std::vector<int>{third, first}));
}

// Five approved levels get different plays, wins and votes, so that each list type has its own
// expected order. The counts are chosen to include ties and too small samples.
TEST_F(ServerLevelsTest, ListsByTypeWithExcludesAndLimit) {
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(Upload(author, BuiltInLevel(i)));
    Approve(ids.back());
  }
  // Plays and wins: level 0 played 12 times, won 11 (easy); level 1 played 12, won 1 (hard);
  // level 2 played 20 times, won 10; level 3 played 3 times (too few to rank as hard).
  auto play = [&](int level, int plays, int wins) {
    // All plays go in before the wins, because a win that would outnumber the plays is refused
    // with 6.
    for (int i = 0; i < plays; ++i) ASSERT_EQ(Count("/level/challenge_count", ids[level]), 0);
    for (int i = 0; i < wins; ++i) ASSERT_EQ(Count("/level/win_count", ids[level]), 0);
  };
  play(0, 12, 11);
  play(1, 12, 1);
  play(2, 20, 10);
  play(3, 3, 0);
  auto like = [&](int level, bool yes) {
    ASSERT_EQ(client.Post("/level/feedback", Json{{"like", yes}, {"levelId", ids[level]}}).Errno(), 0);
  };
  // Level 4 has the better raw share, 3 / 3 = 1.0 against 18 / 20 = 0.9 for level 3. Type 2 must
  // still put level 3 first, since more votes make its share more certain.
  for (int i = 0; i < 3; ++i) like(4, true);     // 3 of 3
  for (int i = 0; i < 20; ++i) like(3, i < 18);  // 18 of 20: the surer bound
  // A lone dislike leaves level 2 without likes, level with the levels nobody voted on, where the
  // newer id wins.
  like(2, false);
  EXPECT_EQ(Ids(List(3, 10)), (std::vector<int>{ids[4], ids[3], ids[2], ids[1], ids[0]}));
  // By plays: 20 for level 2, then 12 each for levels 1 and 0, where the tie goes to the newer id.
  // The limit of 3 cuts off level 3 with its 3 plays.
  EXPECT_EQ(Ids(List(5, 3)), (std::vector<int>{ids[2], ids[1], ids[0]}));
  // By rising share of wins: 1 / 12, then 10 / 20, then 11 / 12. Level 3, never won in 3 plays,
  // and level 4, never played, are left out although the limit has room for both.
  EXPECT_EQ(Ids(List(6, 10)), (std::vector<int>{ids[1], ids[2], ids[0]}));
  // Unlike the hard list, this one takes unplayed levels: level 4 follows level 0, won 11 times in
  // 12, and comes ahead of level 2, won in half its plays.
  EXPECT_EQ(Ids(List(4, 2)), (std::vector<int>{ids[0], ids[4]}));
  EXPECT_EQ(Ids(List(2, 3)), (std::vector<int>{ids[3], ids[4], ids[2]}));  // no likes: 0, newest id first
  Reply counted = List(5, 1);
  EXPECT_EQ(counted.json["data"][0]["challengeCount"], 20);
  EXPECT_EQ(counted.json["data"][0]["winCount"], 10);
  // The entry is level 3: its two dislikes weigh on the order but are not subtracted from
  // likeCount.
  EXPECT_EQ(List(2, 1).json["data"][0]["likeCount"], 18);
  // Excludes and the limit's clamp.
  EXPECT_EQ(Ids(List(3, 10, {ids[4], ids[2], 777})), (std::vector<int>{ids[3], ids[1], ids[0]}));
  // A limit of zero or less is raised to 1 and is no error.
  EXPECT_EQ(Ids(List(3, 0)), std::vector<int>{ids[4]});
  EXPECT_EQ(Ids(List(3, -5)), std::vector<int>{ids[4]});
  // This limit does not fit in 32 bits, yet unlike an oversized level id it is not refused. All
  // five levels come back, so it was not wrapped to something small either.
  EXPECT_EQ(
      Ids(client.Post("/level/list", std::string(R"({"limit":99999999999999,"type":3,"excludes":[],"v":0})"))).size(),
      5u);
  // Type 7 has no fixed order, so just the number of levels and the absence of the excluded one
  // can be checked.
  Reply random = List(7, 3, {ids[0]});
  std::vector<int> sample = Ids(random);
  EXPECT_EQ(sample.size(), 3u);
  for (int id : sample) EXPECT_NE(id, ids[0]);
  EXPECT_TRUE(Ids(List(3, 10, ids)).empty());
  Json many = Json::array();  // a long list, as a player who has won many levels sends
  // Even positions hold 750 ids that match no level and odd ones repeat ids[4] 750 times. Neither
  // the length nor the duplicates may matter: exactly one level is excluded.
  for (int i = 0; i < 1500; ++i) many.push_back(i % 2 ? ids[4] : 100000 + i);
  EXPECT_EQ(Ids(List(3, 10, many)), (std::vector<int>{ids[3], ids[2], ids[1], ids[0]}));
  EXPECT_EQ(Ids(List(7, 10, many)).size(), 4u);
  // The stored rates recomputed from the counts keep the order.
  EXPECT_EQ(client.Signed("/tools/fix_win_rate", moderator, {}).Errno(), 0);
  EXPECT_EQ(client.Signed("/tools/fix_like_rate", moderator, {}).Errno(), 0);
  EXPECT_EQ(Ids(List(6, 10)), (std::vector<int>{ids[1], ids[2], ids[0]}));
  EXPECT_EQ(Ids(List(2, 3)), (std::vector<int>{ids[3], ids[4], ids[2]}));  // no likes: 0, newest id first
  // Types outside the lists.
  for (int type : {0, 8, -1}) EXPECT_EQ(List(type, 10).Errno(), 1) << type;
}

// The refusal is decided per count: 0 plays allow no win, 1 play allows one, and the second win is
// refused again with 6.
TEST_F(ServerLevelsTest, AWinNeverOutnumbersThePlays) {
  const int id = Upload(author, BuiltInLevel(0));
  Approve(id);
  EXPECT_EQ(Count("/level/win_count", id), 6);
  EXPECT_EQ(Count("/level/challenge_count", id), 0);
  EXPECT_EQ(Count("/level/win_count", id), 0);
  EXPECT_EQ(Count("/level/win_count", id), 6);
  EXPECT_EQ(Count("/level/challenge_count", 31337), 5);
  Reply r = List(3, 1);
  // Both numbers stay at 1, so the refused wins left no trace.
  EXPECT_EQ(r.json["data"][0]["challengeCount"], 1);
  EXPECT_EQ(r.json["data"][0]["winCount"], 1);
}

// Needs a server of its own, since the fixture's limit of 0 would let all counts through. Of 8
// counts the first 5 pass and the rest get HTTP 429 with errno 7.
TEST(ServerRateLimitTest, CountsFromOneAddressAreLimited) {
  ServerProcess server(TempDir("rate"), {"--moderator", "1", "--count-limit", "5"});
  Client client(server.port());
  Login mod = client.LogIn("m");
  Reply up = client.Signed("/level_auth/upload", mod, {{"content", BuiltInLevel(0).dump()}, {"playerName", ""}});
  const int id = up.json["data"]["_id"].get<int>();
  int accepted = 0;
  Reply last;
  for (int i = 0; i < 8; ++i) {
    last = client.Post("/level/challenge_count", Json{{"levelId", id}, {"v", 0}});
    if (last.Errno() == 0) ++accepted;
  }
  EXPECT_EQ(accepted, 5);
  EXPECT_EQ(last.status, 429);
  EXPECT_EQ(last.Errno(), 7);
  // No feedback was sent before this, so a refusal at the first try shows that feedback and play
  // counts draw on the same allowance.
  EXPECT_EQ(client.Post("/level/feedback", Json{{"like", true}, {"levelId", id}}).status, 429);
  // Lists are not limited.
  EXPECT_EQ(client.Post("/level/list", Json{{"limit", 5}, {"type", 3}, {"excludes", Json::array()}, {"v", 0}}).Errno(),
            0);
  Reply mine = client.Signed("/level_auth/my_list", mod, {});
  // The stored count equals the accepted ones: the three refused requests were not added.
  EXPECT_EQ(mine.json["data"][0]["challengeCount"], 5);
}

}  // namespace
}  // namespace servertest

// The game-server client against a loopback peer that records what it receives and answers
// canned replies: bodies and addresses as sent, signatures, login, failures, broken replies.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigMan.h"
#include "flow/HttpMan.h"
#include "flow/HttpManager.h"
#include "flow/LevelType.h"
#include "helpers/FreshWorld.h"
#include "helpers/GameBinary.h"
#include "helpers/LiveServer.h"
#include "helpers/RecordingBridge.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Http.h"
#include "runtime/Storage.h"
#include "services/AppConstant.h"
#include "services/Utils.h"

namespace {

using namespace std::chrono_literals;

// What the peer saw of one request.
struct Seen {
  // The target keeps the query string and the path leaves it out. A signed edit has path
  // "/level_auth/edit" and target "/level_auth/edit?checksum=" plus the hash, so a test can match
  // on one and check the signature in the other.
  std::string method, path, target, body, contentType;
  // Stays nullopt when the query has no checksum parameter, which keeps "unsigned" apart from
  // "signed with an empty value".
  std::optional<std::string> checksum;
};

struct Canned {
  int status = 200;
  std::string body;
};

// Has no data member. That is enough for calls that report plain success, but level lists need a
// data array, so their paths get replies of their own.
const std::string kOk = R"({"errno":0,"errmsg":""})";
const char* kDevice = "device-1";
const char* kAppSecret = "app-secret";
const char* kToken = "tok-5d2a";
const char* kSecret = "sec-91fe";
// The token and secret are spliced in from the constants, so the values a login hands out are the
// ones the tests later look for in bodies and signatures.
const std::string kLoginOk = std::string(R"({"errno":0,"errmsg":"","data":{"playerId":77,"token":")") + kToken +
                             R"(","secret":")" + kSecret + R"("}})";

// Expected hashes come from the project's own function, so the tests check which text is hashed
// and in what order, not the SHA-1 arithmetic itself.
std::string Sha1(const std::string& s) { return Utils::GetSha1Signature(s); }

// Two threads share this fixture. The peer answers on the server's threads while the test thread
// runs frames, so seen and replies are touched under the mutex once the server is up. Client
// callbacks arrive while a test runs frames, usually through Settle, so locals captured by
// reference must live until then.
class ProtocolClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    // Keeps a proxy configured on the machine from taking the loopback requests.
    setenv("NO_PROXY", "127.0.0.1", 1);
    rt::Http::CancelAll();
    // One pattern catches any path, so a request to a wrong address is recorded and fails the path
    // check instead of getting a 404.
    server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      Seen s{req.method, req.path, req.target, req.body, req.get_header_value("Content-Type"), std::nullopt};
      if (req.has_param("checksum")) s.checksum = req.get_param_value("checksum");
      seen.push_back(std::move(s));
      // The lookup uses the path without its query, so a canned reply serves signed and unsigned
      // calls alike. A path with no entry gets status 200 and kOk.
      auto it = replies.find(req.path);
      Canned c = it != replies.end() ? it->second : Canned{200, kOk};
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
    server.set_keep_alive_max_count(1);  // a pooled connection must not hold up stop()
    // Binding happens before the thread starts, so the port is known here and can go into the
    // override below. A failed bind gives a negative number and ends the set-up.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // listen_after_bind blocks until stop() is called, so it needs a thread of its own.
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);  // a stop() before listen would be lost

    // The record holds an address from the range reserved for documentation, so a client that
    // ignored the override would not reach the peer. Its secret still counts: the overrides
    // replace URL and port, and the login checksum is built with kAppSecret.
    ConfigMan::Instance()->serverConfig.release = {"http://192.0.2.1", "1", kAppSecret};
    AppConstant::ServerUrlOverride = "http://127.0.0.1";
    AppConstant::ServerPortOverride = std::to_string(port);
    rt::Storage::SetString(Utils::kDeviceIdKey, kDevice);
  }
  void TearDown() override {
    // Open requests go first, so none is still waiting for an answer when the server stops. Then
    // stop() lets the listening call return, and only after that can join() finish.
    rt::Http::CancelAll();
    server.stop();
    // GoogleTest also runs TearDown after a fatal failure in SetUp, when the thread may not have
    // been started. A test that stopped the server and joined the thread itself lands here too.
    if (thread.joinable()) thread.join();
    // The overrides are static and outlive the fixture. Left set, they would send the next test to
    // a port that is closed by then.
    AppConstant::ServerUrlOverride.clear();
    AppConstant::ServerPortOverride.clear();
    world.Close();
  }

  HttpMan& http() { return *HttpMan::Instance(); }
  // Replaces an earlier reply for the same path and stays in force until the next one, so a test
  // can change the answer between two calls.
  void Reply(const std::string& path, int status, const std::string& body) {
    std::lock_guard lock(mutex);
    replies[path] = {status, body};
  }
  // Hands the records over and leaves the list empty, so the next check counts only requests made
  // after this call.
  std::vector<Seen> TakeSeen() {
    std::lock_guard lock(mutex);
    return std::exchange(seen, {});
  }
  // Runs frames until every request has been answered.
  void Settle() {
    // The limit is wall-clock time, because the answers cross real sockets and do not follow the
    // engine's simulated frames. It turns a lost reply into a failed test instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      rt::Http::Poll();
      // 16667 microseconds is about one frame at 60 per second. The loop tests its condition at
      // the end, so a frame runs even with no request open, as when an operation fails without
      // sending.
      rt::Engine::Get().Step(16667);
      if (rt::Http::PendingCount() == 0) break;
      std::this_thread::sleep_for(1ms);  // real sockets
    } while (std::chrono::steady_clock::now() < deadline);
    // A fatal assertion in a helper returns from the helper alone. The calling test is marked
    // failed but goes on with its next line.
    ASSERT_EQ(rt::Http::PendingCount(), 0u) << "requests still open";
    rt::Engine::Get().Step(16667);  // callbacks put off to the next frame
  }
  // Returns false both for a refused login and for a callback that never came. The login request
  // is dropped from the records, so tests that log in first count their own requests from zero.
  bool LogIn(const std::string& reply = kLoginOk) {
    Reply("/session/login", 200, reply);
    std::optional<bool> result;
    http().Login("", [&](bool ok) { result = ok; });
    Settle();
    TakeSeen();
    return result.value_or(false);
  }

  // Members are destroyed in reverse order, so replies, seen and mutex go before the thread and
  // server that use them. TearDown must therefore have stopped the server and joined the thread by
  // then.
  FreshWorld world;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::vector<Seen> seen;
  std::map<std::string, Canned> replies;
};

TEST_F(ProtocolClientTest, EveryOperationSendsItsBodyToItsPath) {
  // The two played challenges show up below as "excludes":[4,9] in the level list request.
  PlayerMan::Instance()->SetPlayedChallenge(4);
  PlayerMan::Instance()->SetPlayedChallenge(9);
  const std::string content = R"({"width":8,"height":8,"bricks":[{"x":1,"y":1,"id":1}]})";
  // The level travels as a JSON string inside the JSON body, not as a nested object, so its quotes
  // arrive escaped.
  const std::string c = R"("{\"width\":8,\"height\":8,\"bricks\":[{\"x\":1,\"y\":1,\"id\":1}]}")";
  const std::string t = std::string("\"") + kToken + "\"";

  // Login first: its own body checksum, no query checksum.
  std::optional<bool> loggedIn;
  http().Login("fb-opaque", [&](bool ok) { loggedIn = ok; });
  // This tests whether the optional holds a value, not whether the login failed. A callback run
  // inside Login would fill it, even with false.
  EXPECT_FALSE(loggedIn) << "never inside the call";
  Reply("/session/login", 200, kLoginOk);
  Settle();
  ASSERT_EQ(loggedIn, true);
  std::vector<Seen> login = TakeSeen();
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].path, "/session/login");
  // The checksum covers the device id followed directly by the app secret, here the text
  // "device-1app-secret". There is no session secret yet to sign with.
  EXPECT_EQ(login[0].body,
            std::string(R"({"facebookToken":"fb-opaque","deviceId":"device-1","platform":3,"checksum":")") +
                Sha1(std::string(kDevice) + kAppSecret) + "\"}");
  EXPECT_FALSE(login[0].checksum);

  struct Case {
    // A callback adds its bool to the counter: true adds 1 and false adds 0. A final count of 1
    // therefore means one success, and neither a failure nor a second successful call passes.
    std::function<void(int& calls)> send;
    const char* path;
    // Compared as exact text, key order included, because the signature is computed over these
    // characters. Two bodies with equal JSON values but another order would sign differently.
    std::string body;
    bool isSigned;
    // Operations may share a line: FixWinRate, FixLikeRate and CancelRecommend are all expected to
    // log "fix win rate result:True".
    const char* logLine;
  };
  // The three calls without a callback raise the counter themselves, so for them the log line is
  // the evidence of success. The name User_77 carries the player id from the login reply.
  // FetchLevels sends LevelType::Newest as 3, and feedback and review have no "v" key.
  const Case cases[] = {
      {[&](int& n) { http().UploadLevel(content, [&n](bool ok) { n += ok; }); }, "/level_auth/upload",
       "{\"token\":" + t + ",\"v\":0,\"content\":" + c + ",\"playerName\":\"User_77\"}", true,
       "upload level result:True"},
      {[&](int& n) { http().EditLevel(content, 12, [&n](bool ok) { n += ok; }); }, "/level_auth/edit",
       "{\"token\":" + t + ",\"v\":0,\"content\":" + c + ",\"playerName\":\"User_77\",\"id\":12}", true,
       "edit level result:True"},
      {[&](int& n) {
         http().FetchLevels(static_cast<int>(LevelType::Newest), 20, [&n](bool ok, const auto&) { n += ok; });
       },
       "/level/list", R"({"limit":20,"type":3,"excludes":[4,9],"v":0})", false, "fetch level result:True"},
      {[&](int& n) { http().FetchMyLevels([&n](bool ok, const auto&) { n += ok; }); }, "/level_auth/my_list",
       "{\"token\":" + t + ",\"v\":0}", true, "fetch level result:True"},
      {[&](int& n) { http().FetchReviewLevels([&n](bool ok, const auto&) { n += ok; }); }, "/level/review_list",
       "{\"token\":" + t + ",\"v\":0}", true, "fetch review level result:True"},
      {[&](int& n) { http().FeedBackLevel(12, true, [&n](bool ok) { n += ok; }); }, "/level/feedback",
       R"({"like":true,"levelId":12})", false, "feed back level result:True"},
      {[&](int& n) { http().AddChallengeLevelCount(12, [&n](bool ok) { n += ok; }); }, "/level/challenge_count",
       R"({"levelId":12,"v":0})", false, "challenge level result:True"},
      {[&](int& n) { http().AddLevelWinCount(12, [&n](bool ok) { n += ok; }); }, "/level/win_count",
       R"({"levelId":12,"v":0})", false, "win level result:True"},
      {[&](int& n) { http().ReviewLevel(12, true, false, [&n](bool ok, const std::string&) { n += ok; }); },
       "/tools/review", "{\"token\":" + t + ",\"levelId\":12,\"approved\":true,\"deleted\":false}", true,
       "review level result:True"},
      {[&](int& n) { http().RecommendLevel(12, [&n](bool ok, const std::string&) { n += ok; }); }, "/tools/recommend",
       "{\"token\":" + t + ",\"levelId\":12,\"v\":0}", true, "review level result:True"},
      {[&](int& n) { http().RemoveLevel(12, [&n](bool ok, const std::string&) { n += ok; }); }, "/level_auth/delete",
       "{\"token\":" + t + ",\"v\":0,\"levelId\":12}", true, "review level result:True"},
      {[&](int& n) { http().FixWinRate(), ++n; }, "/tools/fix_win_rate", "{\"token\":" + t + ",\"v\":0}", true,
       "fix win rate result:True"},
      {[&](int& n) { http().FixLikeRate(), ++n; }, "/tools/fix_like_rate", "{\"token\":" + t + ",\"v\":0}", true,
       "fix win rate result:True"},
      {[&](int& n) { http().CancelRecommend(), ++n; }, "/tools/cancel_recommend", "{\"token\":" + t + ",\"v\":0}", true,
       "fix win rate result:True"},
  };
  // The default reply lacks data, and a list call would report failure on it. An empty array is
  // enough for success.
  Reply("/level/list", 200, R"({"errno":0,"errmsg":"","data":[]})");
  Reply("/level_auth/my_list", 200, R"({"errno":0,"errmsg":"","data":[]})");
  Reply("/level/review_list", 200, R"({"errno":0,"errmsg":"","data":[]})");
  for (const Case& k : cases) {
    int successes = 0;
    k.send(successes);
    // One operation is finished before the next is sent, so the single record taken below belongs
    // to this case.
    Settle();
    EXPECT_EQ(successes, 1) << k.path;
    std::vector<Seen> got = TakeSeen();
    ASSERT_EQ(got.size(), 1u) << k.path;
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, k.path);
    EXPECT_EQ(got[0].contentType, "application/json;charset=UTF-8") << k.path;
    EXPECT_EQ(got[0].body, k.body) << k.path;
    if (k.isSigned) {
      // The key is the secret from the login reply, not the app secret. For the list of the
      // player's own levels the hashed text is the body with "sec-91fe" straight after it.
      EXPECT_EQ(got[0].target, std::string(k.path) + "?checksum=" + Sha1(k.body + kSecret));
    } else {
      // Equality with the bare path also proves that an unsigned call adds no query at all.
      EXPECT_EQ(got[0].target, k.path);
    }
    EXPECT_NE(world.Log().find(k.logLine), std::string::npos) << k.logLine;
  }
  const std::string log = world.Log();
  EXPECT_NE(log.find("login result:True"), std::string::npos);
  // The line break right after the path shows that the query is cut off before the address is
  // logged.
  EXPECT_NE(log.find("Post Url:http://127.0.0.1:" + std::to_string(port) + "/level_auth/upload\n"), std::string::npos);
  for (const char* hidden : {kToken, kSecret, "checksum", "fb-opaque"})
    EXPECT_EQ(log.find(hidden), std::string::npos) << hidden;
}

TEST_F(ProtocolClientTest, BodiesAreValidUtf8AndANewPlayerExcludesNothing) {
  ASSERT_TRUE(LogIn());
  // The literal is split because a hex escape takes in as many hex digits as follow it. Unsplit,
  // the f and e of "fer" would be read as part of \xA4.
  PlayerMan::Instance()->player.playerName =
      "Sch\xC3\xA4"
      "fer \xFF";  // a broken byte from the social side
  http().UploadLevel("{\"n\":\"\xE7\xBE\x8A\"}", nullptr);
  http().FetchLevels(static_cast<int>(LevelType::Random), 5, nullptr);
  Settle();
  std::vector<Seen> got = TakeSeen();
  ASSERT_EQ(got.size(), 2u);
  // Both requests are open together and may arrive in either order, so they are told apart by path
  // and not by position.
  for (const Seen& s : got) {
    if (s.path == "/level_auth/upload") {
      EXPECT_NE(s.body.find("\"content\":\"{\\\"n\\\":\\\"\xE7\xBE\x8A\\\"}\""), std::string::npos) << s.body;
      // The broken byte FF arrives as EF BF BD, the UTF-8 form of the replacement character
      // U+FFFD. The valid character before it is untouched.
      EXPECT_NE(s.body.find("\"playerName\":\"Sch\xC3\xA4"
                            "fer \xEF\xBF\xBD\""),
                std::string::npos)
          << s.body;
    } else {
      // With no challenge played the key stays and holds an empty array. Random is sent as type 7.
      EXPECT_EQ(s.body, R"({"limit":5,"type":7,"excludes":[],"v":0})");
    }
  }
}

TEST_F(ProtocolClientTest, SignatureRules) {
  const std::string body = R"({"token":"","v":0})";
  // No login yet: nothing is appended to the body.
  EXPECT_EQ(http().GetUrl(ProtocolName::FETCH_MY_LEVELS, true, body),
            "http://127.0.0.1:" + std::to_string(port) + "/level_auth/my_list?checksum=" + Sha1(body));
  // The unsigned form ignores the body, which matters only for the hash.
  EXPECT_EQ(http().GetUrl(ProtocolName::FETCH_LEVELS, false, body),
            "http://127.0.0.1:" + std::to_string(port) + "/level/list");
  ASSERT_TRUE(LogIn());
  const std::string signedUrl = http().GetUrl(ProtocolName::REVIEW, true, body);
  // 9 is the length of "checksum=", so the comparison starts at the first character of the hash.
  EXPECT_EQ(signedUrl.substr(signedUrl.find("checksum=") + 9), Sha1(body + kSecret));
  // One character, or the order of the keys, changes it.
  for (const std::string other : {R"({"token":"","v":1})", R"({"v":0,"token":""})", R"({"token":"", "v":0})"})
    EXPECT_NE(http().GetUrl(ProtocolName::REVIEW, true, other), signedUrl) << other;

  // A base address that already holds a query part.
  AppConstant::ServerUrlOverride.clear();
  // URL and port are joined as plain text, so anything after the port number becomes part of the
  // base address. Clearing the URL override is enough to make this record count, although the port
  // override is still set.
  ConfigMan::Instance()->serverConfig.release = {"http://127.0.0.1", std::to_string(port) + "/gw?app=corvale",
                                                 kAppSecret};
  const std::string url = http().GetUrl(ProtocolName::FETCH_MY_LEVELS, true, body);
  // The base already contains a question mark, so the checksum is joined with "&" instead of "?".
  // The operation's path still goes directly after the base text.
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(port) +
                     "/gw?app=corvale/level_auth/my_list&checksum=" + Sha1(body + kSecret));
  // The log form drops the checksum parameter alone and keeps the base's own query part.
  EXPECT_EQ(HttpManager::UrlForLog(url),
            "http://127.0.0.1:" + std::to_string(port) + "/gw?app=corvale/level_auth/my_list");
  // A number that names no operation gives this text instead of failing.
  EXPECT_EQ(HttpMan::GetProtocol(static_cast<ProtocolName>(3)), "none");
}

TEST_F(ProtocolClientTest, EndpointIsTheChosenRecordUnlessTheFlagOverridesIt) {
  EXPECT_EQ(http().GetServerUrl(), "http://127.0.0.1:" + std::to_string(port));
  // Only the URL is cleared, yet the port changes to the record's 1 as well: the two overrides
  // count as a pair, and an empty URL switches both off.
  AppConstant::ServerUrlOverride.clear();
  EXPECT_EQ(http().GetServerUrl(), "http://192.0.2.1:1");  // the release record of this build
  EXPECT_EQ(http().GetAppSecret(), kAppSecret);

  struct Case {
    const char* arg;
    const char* url;  // nullptr: refused
    const char* port;
  };
  // A missing port takes the scheme's default, 80 or 443, and a lone trailing slash is dropped.
  // IPv6 hosts keep their brackets, which separate the address's colons from the port's. Ports 0
  // and 65536 sit just outside the valid range 1 to 65535. Paths, queries and user names are
  // refused.
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1", "8080"},
      {"https://games.example.org/", "https://games.example.org", "443"},
      {"http://localhost", "http://localhost", "80"},
      {"http://[::1]:9000", "http://[::1]", "9000"},
      {"127.0.0.1:8080", nullptr, nullptr},
      {"ftp://host:21", nullptr, nullptr},
      {"http://host:0", nullptr, nullptr},
      {"http://host:65536", nullptr, nullptr},
      {"http://host:", nullptr, nullptr},
      {"http://host:80/api", nullptr, nullptr},
      {"http://user@host:80", nullptr, nullptr},
      {"http://host:80?x=1", nullptr, nullptr},
      {"http://", nullptr, nullptr},
      {"http://[]:80", nullptr, nullptr},
      {"http://[::1]x", nullptr, nullptr},
  };
  for (const Case& k : cases) {
    std::string url = "?", port = "?";
    bool ok = HttpMan::SplitServerAddress(k.arg, &url, &port);
    // The outputs are compared for accepted addresses alone; nothing is expected of them after a
    // refusal.
    EXPECT_EQ(ok, k.url != nullptr) << k.arg;
    if (ok) {
      EXPECT_EQ(std::make_pair(url, port), std::make_pair(std::string(k.url), std::string(k.port))) << k.arg;
    }
  }
  // The game binary's flag.
  GameRun bad = RunGame({"--server", "ftp://host:21"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--server needs http://HOST:PORT, for example http://127.0.0.1:8080, not ftp://host:21"),
            std::string::npos)
      << bad.err;
  // A well-formed address passes the check that stopped the run above, so this run gets as far as
  // printing the help.
  GameRun help = RunGame({"--server", "http://127.0.0.1:8080", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--server URL"), std::string::npos);
}

TEST_F(ProtocolClientTest, LoginStoresThePlayerIdAndAFailedOneKeepsTheEarlierLogin) {
  EXPECT_FALSE(http().IsLogined());
  ASSERT_TRUE(LogIn());
  EXPECT_TRUE(http().IsLogined());
  EXPECT_EQ(PlayerMan::Instance()->player.playerId, 77);
  // The id must also reach storage, not just the player object in memory, or the next start would
  // not know it.
  EXPECT_NE(rt::Storage::GetString(PlayerMan::PLAYER_KEY).find("\"playerId\":77"), std::string::npos);

  // In order: a refusal, an empty token, an id sent as text, no id, data that is no object, no
  // errno, and a reply that is not JSON. Where an id is present it is 78, so a reply applied
  // halfway would show up as a change from 77.
  const std::string failures[] = {
      R"({"errno":1,"errmsg":"bad checksum"})",
      R"({"errno":0,"errmsg":"","data":{"playerId":78,"token":"","secret":"s"}})",
      R"({"errno":0,"errmsg":"","data":{"playerId":"78","token":"t","secret":"s"}})",
      R"({"errno":0,"data":{"token":"t","secret":"s"}})",
      R"({"errno":0,"data":"yes"})",
      R"({"data":{"playerId":78,"token":"t","secret":"s"}})",
      "<html>Bad Gateway</html>",
  };
  for (const std::string& reply : failures) {
    EXPECT_FALSE(LogIn(reply)) << reply;
    EXPECT_TRUE(http().IsLogined()) << reply;
    EXPECT_EQ(PlayerMan::Instance()->player.playerId, 77) << reply;
  }
  // The earlier secret still signs.
  http().FetchMyLevels(nullptr);
  Settle();
  std::vector<Seen> got = TakeSeen();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].checksum, Sha1(got[0].body + kSecret));

  // A transport failure, and a device without an id, which sends nothing.
  Reply("/session/login", 503, kLoginOk);
  std::optional<bool> result;
  http().Login("", [&](bool ok) { result = ok; });
  Settle();
  // Comparing the optional with false also fails when the callback never ran, which EXPECT_FALSE
  // would let through.
  EXPECT_EQ(result, false);
  BoundBridge<RecordingBridge> native;  // answers "" for getDeviceId
  rt::Storage::SetString(Utils::kDeviceIdKey, "");
  // Without the reset, the false left from the 503 attempt would satisfy the next check even if no
  // callback came.
  result.reset();
  http().Login("", [&](bool ok) { result = ok; });
  Settle();
  EXPECT_EQ(result, false);
  EXPECT_EQ(TakeSeen().size(), 1u);  // the 503 one only
  EXPECT_NE(world.Log().find("login result:False"), std::string::npos);
}

TEST_F(ProtocolClientTest, ModerationNeedsALoginAndSendsNothingWithout) {
  std::vector<std::pair<bool, std::string>> messages;
  std::optional<bool> list;
  // There is no LogIn before these calls, which is what the test is about. FixWinRate has no
  // callback, so the empty request list at the end is the check on it.
  http().FetchReviewLevels([&](bool ok, const auto&) { list = ok; });
  http().ReviewLevel(3, true, false, [&](bool ok, const std::string& m) { messages.emplace_back(ok, m); });
  http().RecommendLevel(3, [&](bool ok, const std::string& m) { messages.emplace_back(ok, m); });
  http().FixWinRate();
  EXPECT_TRUE(messages.empty()) << "never inside the call";
  // No request is open here, but the failures are delivered in a later frame, so frames still have
  // to run.
  Settle();
  EXPECT_EQ(list, false);
  EXPECT_EQ(messages,
            (std::vector<std::pair<bool, std::string>>{{false, "network error!"}, {false, "network error!"}}));
  EXPECT_TRUE(TakeSeen().empty());
}

// Each broken or failing reply, through a level list, a count and a review.
TEST_F(ProtocolClientTest, FailuresAndBrokenRepliesReachTheCallerAsFailure) {
  ASSERT_TRUE(LogIn());
  const std::string level =
      R"({"_id":5,"playerId":2,"playerName":"Ann","content":"{}","likeCount":1,)"
      R"("challengeCount":9,"winCount":3,"createdAt":"2024-05-01","deleted":false,"approved":true})";
  // The count and the review share one expectation, because both depend on status, errno and
  // errmsg alone. The list must also find a data array of well-formed levels, so for "data an
  // object" it fails while the review succeeds with an empty message.
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool listOk;
    size_t levels;
    std::pair<bool, std::string> review;
  };
  // 4 MiB of text, well under the 16 MiB that a later case goes past: large levels must get
  // through.
  const std::string hugeText(4u << 20, 'x');
  // Some values would pass if converted carelessly. An errno of 0.5 cut to an integer is 0, which
  // means success, and the _id 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits. One bad level
  // fails its whole list. A server's errmsg is passed on for a refusal, but an HTTP error or
  // unreadable reply gives "network error!".
  const Case cases[] = {
      {"a whole reply", 200, R"({"errno":0,"errmsg":"done","data":[)" + level + "]}", true, 1, {true, "done"}},
      {"an empty list", 200, R"({"errno":0,"errmsg":"","data":[]})", true, 0, {true, ""}},
      {"a refusal", 200, R"({"errno":3,"errmsg":"not a moderator"})", false, 0, {false, "not a moderator"}},
      {"only errno", 200, R"({"errno":0})", false, 0, {true, ""}},
      {"an HTTP error with a JSON body",
       429,
       R"({"errno":0,"errmsg":"slow down","data":[]})",
       false,
       0,
       {false, "network error!"}},
      {"an HTTP 500", 500, "boom", false, 0, {false, "network error!"}},
      {"an empty body", 200, "", false, 0, {false, "network error!"}},
      {"a web page", 200, "<!doctype html><p>captive portal</p>", false, 0, {false, "network error!"}},
      {"an array", 200, "[]", false, 0, {false, "network error!"}},
      {"truncated", 200, R"({"errno":0,"data":[{"_id":1,)", false, 0, {false, "network error!"}},
      {"errno missing", 200, R"({"errmsg":"","data":[]})", false, 0, {false, "network error!"}},
      {"errno a text", 200, R"({"errno":"0","data":[]})", false, 0, {false, "network error!"}},
      {"errno a float", 200, R"({"errno":0.5,"data":[]})", false, 0, {false, "network error!"}},
      {"errno too large", 200, R"({"errno":1e999,"data":[]})", false, 0, {false, "network error!"}},
      {"errmsg a number", 200, R"({"errno":0,"errmsg":5,"data":[]})", false, 0, {false, "network error!"}},
      {"data an object", 200, R"({"errno":0,"data":{"_id":1}})", false, 0, {true, ""}},
      {"an _id as text", 200, R"({"errno":0,"data":[{"_id":"5","content":"{}"}]})", false, 0, {true, ""}},
      {"an _id past 32 bits", 200, R"({"errno":0,"data":[{"_id":4294967297,"content":"{}"}]})", false, 0, {true, ""}},
      {"no content", 200, R"({"errno":0,"data":[{"_id":5}]})", false, 0, {true, ""}},
      {"approved as 1", 200, R"({"errno":0,"data":[{"_id":5,"content":"{}","approved":1}]})", false, 0, {true, ""}},
      {"a level that is no object", 200, R"({"errno":0,"data":[null]})", false, 0, {true, ""}},
      {"deep nesting",
       200,
       R"({"errno":0,"data":)" + std::string(200000, '[') + std::string(200000, ']') + "}",
       false,
       0,
       {true, ""}},
      {"a reply past 16 MiB",
       200,
       R"({"errno":0,"errmsg":"","data":[],"pad":")" + std::string(16u << 20, 'x') + "\"}",
       false,
       0,
       {false, "network error!"}},
      {"a huge level", 200, R"({"errno":0,"data":[{"_id":5,"content":")" + hugeText + R"("}]})", true, 1, {true, ""}},
  };
  for (const Case& k : cases) {
    // The same reply goes to all three paths, so the calls below show how differently they judge
    // identical bytes.
    for (const char* path : {"/level/list", "/level/win_count", "/tools/review"}) Reply(path, k.status, k.body);
    // Declared inside the loop, so a missing callback leaves an empty optional and cannot pass on
    // the result of the case before.
    std::optional<bool> listOk, countOk;
    std::vector<ServerLevelConfig> levels;
    std::optional<std::pair<bool, std::string>> review;
    http().FetchLevels(1, 10, [&](bool ok, const std::vector<ServerLevelConfig>& l) {
      listOk = ok;
      // Copies the list, because the parameter is a reference and the checks run after the
      // callback has returned.
      levels = l;
    });
    http().AddLevelWinCount(5, [&](bool ok) { countOk = ok; });
    http().ReviewLevel(5, true, false, [&](bool ok, const std::string& m) { review.emplace(ok, m); });
    Settle();
    EXPECT_EQ(listOk, k.listOk) << k.what;
    // For a failing reply the expected size is 0, so levels read before the error was met must not
    // be handed over.
    EXPECT_EQ(levels.size(), k.levels) << k.what;
    EXPECT_EQ(countOk, k.review.first) << k.what;
    EXPECT_EQ(review, k.review) << k.what;
    TakeSeen();
  }
  // The whole reply's level, field by field.
  Reply("/level/list", 200, R"({"errno":0,"data":[)" + level + "]}");
  std::vector<ServerLevelConfig> levels;
  http().FetchLevels(1, 10, [&](bool, const std::vector<ServerLevelConfig>& l) { levels = l; });
  Settle();
  // Fatal on purpose: the next line reads element 0.
  ASSERT_EQ(levels.size(), 1u);
  const ServerLevelConfig& l = levels[0];
  // tie and make_tuple compare all ten fields in one step without needing an equality operator on
  // ServerLevelConfig.
  EXPECT_EQ(
      std::tie(l._id, l.playerId, l.playerName, l.content, l.likeCount, l.challengeCount, l.winCount, l.createdAt,
               l.deleted, l.approved),
      std::make_tuple(5, 2, std::string("Ann"), std::string("{}"), 1, 9, 3, std::string("2024-05-01"), false, true));
}

TEST_F(ProtocolClientTest, ANetworkFailureIsReportedAsOne) {
  ASSERT_TRUE(LogIn());
  // The login above needs the peer, so it is stopped only now and the following calls find nothing
  // listening. After the join the thread is no longer joinable, and TearDown skips its own join.
  server.stop();
  thread.join();
  std::optional<std::pair<bool, std::string>> review;
  std::optional<bool> list, count;
  http().ReviewLevel(5, false, true, [&](bool ok, const std::string& m) { review.emplace(ok, m); });
  http().FetchMyLevels([&](bool ok, const auto&) { list = ok; });
  http().AddChallengeLevelCount(5, [&](bool ok) { count = ok; });
  http().AddLevelWinCount(5, nullptr);  // no callback: only logged
  Settle();
  // The caller gets the same text as for an unreadable reply, so the message does not tell the two
  // apart.
  EXPECT_EQ(review, std::make_pair(false, std::string("network error!")));
  EXPECT_EQ(list, false);
  EXPECT_EQ(count, false);
  const std::string log = world.Log();
  for (const char* line : {"review level result:False", "fetch level result:False", "challenge level result:False",
                           "win level result:False"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The same client against the real game server.
class ProtocolClientServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    setenv("NO_PROXY", "127.0.0.1", 1);
    rt::Http::CancelAll();
    // The server gets the same app secret as the client, otherwise the login checksums would not
    // match. Player 1 is named moderator before any player exists, so the role falls to the first
    // device that logs in.
    server = std::make_unique<LiveServer>(world.dir / "server",
                                          std::vector<std::string>{"--app-secret", kAppSecret, "--moderator", "1"});
    ASSERT_GT(server->port(), 0) << server->Stderr();
    ConfigMan::Instance()->serverConfig.release = {"http://192.0.2.1", "1", kAppSecret};
    AppConstant::ServerUrlOverride = "http://127.0.0.1";
    AppConstant::ServerPortOverride = std::to_string(server->port());
  }
  void TearDown() override {
    rt::Http::CancelAll();
    // Ends the server before the world is closed, since its data directory lies inside world.dir.
    server.reset();
    AppConstant::ServerUrlOverride.clear();
    AppConstant::ServerPortOverride.clear();
    // A set-up that failed early may have left no engine, and then there is no world to close.
    if (rt::Engine::Exists()) world.Close();
  }
  // Runs frames until `done` holds.
  template <typename Pred>
  void Until(Pred done) {
    // Running out of time raises no failure here. The helpers below then return false or an empty
    // optional, and the calling test's own check fails.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      rt::Http::Poll();
      rt::Engine::Get().Step(16667);
      std::this_thread::sleep_for(1ms);
    }
  }
  // The device id decides which player logs in, so a test switches players by passing another one
  // and returns to the first by repeating its id.
  bool LogIn(const std::string& device) {
    rt::Storage::SetString(Utils::kDeviceIdKey, device);
    std::optional<bool> ok;
    HttpMan::Instance()->Login("", [&](bool r) { ok = r; });
    Until([&] { return ok.has_value(); });
    return ok.value_or(false);
  }
  // An empty optional means failure, and a list of size 0 means the server answered with no
  // levels. The separate flag is needed because a failure leaves got empty and the wait would
  // otherwise run to its limit.
  std::optional<std::vector<ServerLevelConfig>> Levels(const std::function<void(HttpMan::LevelsAction)>& send) {
    std::optional<std::vector<ServerLevelConfig>> got;
    bool done = false;
    send([&](bool ok, const std::vector<ServerLevelConfig>& l) {
      done = true;
      if (ok) got = l;
    });
    Until([&] { return done; });
    return got;
  }
  std::optional<std::pair<bool, std::string>> Message(const std::function<void(HttpMan::MessageAction)>& send) {
    std::optional<std::pair<bool, std::string>> got;
    send([&](bool ok, const std::string& m) { got.emplace(ok, m); });
    Until([&] { return got.has_value(); });
    return got;
  }
  // Passes the callback to the caller's lambda, which starts the request. A refusal and a missing
  // answer both come back as false.
  bool Plain(const std::function<void(HttpMan::ResultAction)>& send) {
    std::optional<bool> got;
    send([&](bool ok) { got = ok; });
    Until([&] { return got.has_value(); });
    return got.value_or(false);
  }

  FreshWorld world;
  std::unique_ptr<LiveServer> server;
};

TEST_F(ProtocolClientServerTest, ALevelGoesUpIsReviewedListedCountedAndRemoved) {
  HttpMan& http = *HttpMan::Instance();
  // Must be the first login on this fresh server, because that gives the device id 1 and with it
  // the moderator's rights.
  ASSERT_TRUE(LogIn("moderator-device"));
  EXPECT_EQ(PlayerMan::Instance()->player.playerId, 1);

  // The first built-in level, its solution as the hints.
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
  nlohmann::json l = nlohmann::json::parse(in).at(0), hints = nlohmann::json::array();
  // The solution's points become the hints, with d set to 0 in each. The level is built from a
  // shipped one so that the server accepts it.
  for (const auto& p : l["points"]) hints.push_back({{"x", p["x"]}, {"y", p["y"]}, {"d", 0}});
  const std::string content =
      nlohmann::json{{"width", l["width"]}, {"height", l["height"]}, {"bricks", l["bricks"]}, {"hints", hints}}.dump();
  EXPECT_TRUE(Plain([&](auto a) { http.UploadLevel(content, a); }));
  // A refused upload must also leave nothing behind, which the list of size 1 below confirms.
  EXPECT_FALSE(Plain([&](auto a) { http.UploadLevel("{}", a); }));

  auto mine = Levels([&](auto a) { http.FetchMyLevels(a); });
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->size(), 1u);
  const int id = (*mine)[0]._id;
  // The text returns character for character, not merely as equal JSON.
  EXPECT_EQ((*mine)[0].content, content);
  EXPECT_EQ((*mine)[0].CreateLevelConfig().bricks.size(), l["bricks"].size());
  EXPECT_FALSE((*mine)[0].approved);
  auto review = Levels([&](auto a) { http.FetchReviewLevels(a); });
  ASSERT_TRUE(review);
  EXPECT_EQ(review->size(), 1u);

  // Approved before it is recommended and listed; until here the level was unapproved and waiting
  // in the review list.
  auto approved = Message([&](auto a) { http.ReviewLevel(id, true, false, a); });
  EXPECT_EQ(approved->first, true) << approved->second;
  EXPECT_EQ(Message([&](auto a) { http.RecommendLevel(id, a); })->first, true);
  auto recommended = Levels([&](auto a) { http.FetchLevels(static_cast<int>(LevelType::Recommend), 10, a); });
  ASSERT_TRUE(recommended);
  ASSERT_EQ(recommended->size(), 1u);
  EXPECT_EQ((*recommended)[0]._id, id);
  EXPECT_TRUE(Plain([&](auto a) { http.AddChallengeLevelCount(id, a); }));
  EXPECT_TRUE(Plain([&](auto a) { http.AddLevelWinCount(id, a); }));
  EXPECT_TRUE(Plain([&](auto a) { http.FeedBackLevel(id, true, a); }));
  http.FixWinRate();
  http.FixLikeRate();
  http.CancelRecommend();
  // These three tools take no callback, so the wait is for the number of open requests to reach
  // zero. Their outcome can be read from the log alone.
  Until([] { return rt::Http::PendingCount() == 0; });
  const std::string log = world.Log();
  EXPECT_EQ(log.find("fix win rate result:False"), std::string::npos);
  for (const char* tool : {"/tools/fix_win_rate", "/tools/fix_like_rate", "/tools/cancel_recommend"})
    EXPECT_EQ(log.find(std::string(tool) + ": the server answered errno"), std::string::npos) << tool;

  // A won level drops out of the player's lists.
  PlayerMan::Instance()->SetPlayedChallenge(id);
  auto newest = Levels([&](auto a) { http.FetchLevels(static_cast<int>(LevelType::Newest), 10, a); });
  ASSERT_TRUE(newest);
  EXPECT_TRUE(newest->empty());

  // Another player may not review or remove it; the author may remove it.
  ASSERT_TRUE(LogIn("player-device"));
  auto refused = Message([&](auto a) { http.ReviewLevel(id, false, true, a); });
  EXPECT_EQ(refused->first, false);
  EXPECT_FALSE(refused->second.empty());
  // A message other than the client's own error text shows that the server received the request
  // and refused it.
  EXPECT_NE(refused->second, "network error!");
  EXPECT_EQ(Message([&](auto a) { http.RemoveLevel(id, a); })->first, false);
  ASSERT_TRUE(LogIn("moderator-device"));
  EXPECT_EQ(Message([&](auto a) { http.RemoveLevel(id, a); })->first, true);
  mine = Levels([&](auto a) { http.FetchMyLevels(a); });
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->size(), 1u);
  // Removal marks the level and does not erase it: the author's own list still has one entry, now
  // flagged deleted.
  EXPECT_TRUE((*mine)[0].deleted);
}

}  // namespace

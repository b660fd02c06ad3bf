// Logins, sessions and signed requests.
#include "ServerKit.h"

namespace servertest {
namespace {

// The server comes before the client, whose initializer asks it for the port. Each test starts a
// new process on an emptied directory, so players and sessions do not carry over between tests.
class ServerSessionTest : public testing::Test {
 protected:
  ServerProcess server{TempDir("session")};
  Client client{server.port()};
};

// The device id identifies the player: the same one gives the same id, another one a new player.
// Each login still gets a new token, and an earlier session is not ended by a later one.
TEST_F(ServerSessionTest, LoginFindsOrCreatesThePlayerAndHandsOutFreshSessions) {
  Login a = client.LogIn("device-a");
  Login again = client.LogIn("device-a");
  Login b = client.LogIn("device-b");
  EXPECT_GT(a.playerId, 0);
  EXPECT_EQ(again.playerId, a.playerId);
  EXPECT_NE(b.playerId, a.playerId);
  EXPECT_NE(again.token, a.token);
  for (const Login& l : {a, again, b}) {
    EXPECT_EQ(l.token.size(), 32u);  // 128 bits as hex
    EXPECT_EQ(l.secret.size(), 32u);
    EXPECT_NE(l.token, l.secret);
  }
  // Both sessions of one player stay live.
  EXPECT_EQ(client.Signed("/level_auth/my_list", a, {}).Errno(), 0);
  EXPECT_EQ(client.Signed("/level_auth/my_list", again, {}).Errno(), 0);
}

// The social token takes precedence over the device: the tablet gets the phone's player while it
// sends the token.
TEST_F(ServerSessionTest, ASocialAccountLogsInAsThePlayerItWasBoundTo) {
  Login bound = client.LogIn("phone", "social-account-7");
  Login elsewhere = client.LogIn("tablet", "social-account-7");
  EXPECT_EQ(elsewhere.playerId, bound.playerId);
  // Without the token the tablet gets a different player, so the social login before it did not
  // tie the device to the phone's player.
  EXPECT_NE(client.LogIn("tablet").playerId, bound.playerId);  // the tablet's own player
}

// Two kinds of failure are kept apart: a well-formed login with a wrong checksum is HTTP 200 with
// errno 2, while missing, empty or wrongly typed fields are HTTP 400 with errno 1.
TEST_F(ServerSessionTest, LoginFailures) {
  // This is the right checksum for the device "dev", so the cases that reuse it fail for the one
  // thing they change.
  const std::string good = server::Sha1Hex(std::string("dev") + kAppSecret);
  struct Case {
    const char* what;
    Json body;
    int status, err;
  } cases[] = {
      {"checksum with another secret",
       {{"facebookToken", ""},
        {"deviceId", "dev"},
        {"platform", 3},
        {"checksum", server::Sha1Hex("dev" + std::string("dev-secret-change-me"))}},
       200,
       2},
      {"checksum of another device",
       {{"facebookToken", ""}, {"deviceId", "dev2"}, {"platform", 3}, {"checksum", good}},
       200,
       2},
      {"upper-case checksum",
       {{"facebookToken", ""},
        {"deviceId", "dev"},
        {"platform", 3},
        {"checksum",
         [&] {
           // Same digest, but with its letters raised, as the comparison is of text and expects
           // lower-case hex.
           std::string s = good;
           for (char& c : s) c = static_cast<char>(toupper(c));
           return s;
         }()}},
       200,
       2},
      {"no checksum", {{"facebookToken", ""}, {"deviceId", "dev"}, {"platform", 3}}, 400, 1},
      {"empty device id",
       {{"facebookToken", ""}, {"deviceId", ""}, {"platform", 3}, {"checksum", server::Sha1Hex(kAppSecret)}},
       400,
       1},
      {"device id a number", {{"facebookToken", ""}, {"deviceId", 5}, {"platform", 3}, {"checksum", good}}, 400, 1},
  };
  for (const Case& c : cases) {
    Reply r = client.Post("/session/login", c.body);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.Errno(), c.err) << c.what << ": " << r.body;
    // A failed login must not hand out a player id, token or secret.
    EXPECT_FALSE(r.json.contains("data")) << c.what;
  }
}

// The signature binds the exact body bytes to the secret of the session named by the token. The
// first two cases show that the base request is good; the others change the body, the checksum or
// the token and must give errno 3.
TEST_F(ServerSessionTest, SignatureEdgeCases) {
  Login me = client.LogIn("signer");
  Login other = client.LogIn("other");
  const std::string body = Json{{"token", me.token}, {"v", 0}}.dump();
  const std::string sum = server::Sha1Hex(body + me.secret);
  // The closing brace is replaced by a space and put back after it, turning "v":0} into "v":0 }.
  // It parses to the same values, so just a check over raw bytes can notice.
  std::string flipped = body;
  flipped.back() = ' ';  // one byte more of white space: another body
  flipped += "}";
  // ordered_json writes v before token here: equal content again, but other bytes.
  const std::string reordered = Json{{"v", 0}, {"token", me.token}}.dump();
  // A SHA-1 in hex has 40 digits, so the checksum cut to 39 is a correct prefix and must not be
  // accepted as a match.
  struct Case {
    const char* what;
    std::string url, body;
    int err;
  } cases[] = {
      {"good", "/level_auth/my_list?checksum=" + sum, body, 0},
      {"checksum after another query key", "/level_auth/my_list?x=1&checksum=" + sum, body, 0},
      {"no checksum", "/level_auth/my_list", body, 3},
      {"empty checksum", "/level_auth/my_list?checksum=", body, 3},
      {"checksum of the body without the secret", "/level_auth/my_list?checksum=" + server::Sha1Hex(body), body, 3},
      {"another session's secret", "/level_auth/my_list?checksum=" + server::Sha1Hex(body + other.secret), body, 3},
      {"one byte of the body changed", "/level_auth/my_list?checksum=" + sum, flipped, 3},
      {"keys in another order", "/level_auth/my_list?checksum=" + sum, reordered, 3},
      {"checksum cut short", "/level_auth/my_list?checksum=" + sum.substr(0, 39), body, 3},
      {"unknown token", "/level_auth/my_list?checksum=" + sum, Json{{"token", std::string(32, 'a')}, {"v", 0}}.dump(),
       3},
      {"token not a text", "/level_auth/my_list?checksum=" + sum, Json{{"token", 12}, {"v", 0}}.dump(), 3},
  };
  for (const Case& c : cases) {
    Reply r = client.Post(c.url, c.body);
    EXPECT_EQ(r.Errno(), c.err) << c.what << ": " << r.body;
    if (c.err) {
      EXPECT_FALSE(r.json["errmsg"].get<std::string>().empty()) << c.what;
    }
  }
}

// The second start uses the same data directory, and the old token and secret must work there
// without a new login. The port may differ, hence the second client.
TEST_F(ServerSessionTest, SessionsOutliveARestart) {
  Login me = client.LogIn("restart");
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  server.Start({});
  Client again(server.port());
  EXPECT_EQ(again.Signed("/level_auth/my_list", me, {}).Errno(), 0);
}

// Stops the server before reading, so the log and stderr are complete. Both are searched for
// request lines with method, path and status, and for values that must not appear in them.
TEST_F(ServerSessionTest, OneLogLinePerRequestWithoutTokenSecretOrChecksum) {
  Login me = client.LogIn("logger");
  Reply r = client.Signed("/level_auth/my_list", me, {});
  client.Post("/no/such/path", std::string("{}"));
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  const std::string log = ReadFile(server.dataDir() + "/server.log");
  const std::string err = server.Stderr();
  EXPECT_NE(log.find("POST /session/login 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("POST /level_auth/my_list 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("POST /no/such/path 404 "), std::string::npos) << log;
  EXPECT_NE(err.find("POST /level_auth/my_list 200 "), std::string::npos) << err;
  // Rebuilds the body that Signed sent for {}: token first, then v. Its hash with the secret is
  // the checksum that went over the wire. Searching for the word "checksum" as well shows that the
  // query string is left out of the log.
  const std::string body = Json{{"token", me.token}, {"v", 0}}.dump();
  for (const std::string& secret :
       {me.token, me.secret, kAppSecret, server::Sha1Hex(body + me.secret), std::string("checksum")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_EQ(err.find(secret), std::string::npos) << secret;
  }
  // Only the token's hash is kept.
  const std::string db =
      ReadFile(server.dataDir() + "/server.sqlite") + ReadFile(server.dataDir() + "/server.sqlite-wal");
  // Both the database and its write-ahead log are searched, because SQLite may still hold recent
  // rows in the latter. If that file is gone, ReadFile just adds nothing.
  EXPECT_EQ(db.find(me.token), std::string::npos);
  // Finding the hash also proves that the session's row is in the bytes searched, so the missing
  // token above means something.
  EXPECT_NE(db.find(server::Sha256Hex(me.token)), std::string::npos);
}

}  // namespace
}  // namespace servertest

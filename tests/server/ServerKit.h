/*
 * Lets a test run the server binary as a separate process and speak to it as a game client would.
 * A test makes a directory with TempDir, starts a ServerProcess on it and builds a Client from the
 * port, which is known once the start has succeeded. LogIn yields the token and secret that Signed
 * needs for later requests, and answers come back as a Reply that also stands for a missing
 * response. The remaining helpers build level content, pull ids out of list replies and read the
 * files the server wrote.
 */
#pragma once
// Starts the real corvale-server on a free loopback port and talks to it over HTTP.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Crypto.h"
#include "helpers/SpawnedServer.h"

namespace servertest {

using Json = nlohmann::ordered_json;

// Wipes what an earlier run with the same process id left behind. A second call with the same name
// empties the first directory, so servers alive at the same time need different names.
inline std::string TempDir(const std::string& name) {
  auto dir =
      std::filesystem::temp_directory_path() / ("corvale-server-test-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline const std::string kAppSecret = "test-app-secret";

// One corvale-server process; its stderr is collected while it runs.
class ServerProcess : public SpawnedServer {
 public:
  ServerProcess(std::string dataDir, std::vector<std::string> extra = {}) : dataDir_(std::move(dataDir)) {
    Start(std::move(extra));
  }
  ~ServerProcess() { Signal(SIGKILL); }

  // Port 0 lets the system choose a free port. The assertion sits here because ASSERT_ macros need
  // a function returning void, which a constructor is not; a failure leaves this method but not
  // the test that called it. May be called again after Wait() to restart on the same data.
  void Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {CORVALE_SERVER_BIN, "--port",       "0",       "--data-dir",
                                     dataDir_,           "--app-secret", kAppSecret};
    args.insert(args.end(), extra.begin(), extra.end());
    SpawnedServer::Start(std::move(args));
    ASSERT_GT(port(), 0) << Stderr();
  }
  const std::string& dataDir() const { return dataDir_; }

 private:
  std::string dataDir_;
};

// A status of 0 means that no HTTP response arrived at all.
struct Reply {
  int status = 0;
  Json json;  // null when the body is not JSON
  std::string body;
  // -1 stands for a reply without an errno, so it is distinct from 0, success, and from the
  // positive failure codes.
  int Errno() const { return json.is_object() && json.contains("errno") ? json["errno"].get<int>() : -1; }
};

struct Login {
  int64_t playerId = 0;
  std::string token, secret;
};

class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", port) { http_.set_keep_alive(true); }

  Reply Post(const std::string& path, const std::string& body,
             const std::string& contentType = "application/json;charset=UTF-8") {
    Reply r;
    auto res = http_.Post(path.c_str(), body, contentType.c_str());
    if (!res) return r;
    r.status = res->status;
    r.body = res->body;
    // With exceptions turned off, bad JSON gives a discarded value; it becomes null so that
    // callers can test it like any other value.
    r.json = Json::parse(res->body, nullptr, false);
    if (r.json.is_discarded()) r.json = nullptr;
    return r;
  }
  // A string literal converts to both body types and would be ambiguous, so callers wrap literal
  // text in std::string.
  Reply Post(const std::string& path, const Json& body) { return Post(path, body.dump()); }
  // A form POST ("application/x-www-form-urlencoded").
  Reply PostForm(const std::string& path, const httplib::Params& fields) {
    Reply r;
    auto res = http_.Post(path.c_str(), fields);
    if (!res) return r;
    r.status = res->status;
    r.body = res->body;
    r.json = Json::parse(res->body, nullptr, false);
    if (r.json.is_discarded()) r.json = nullptr;
    return r;
  }
  // A signed request: the body carries the token; the query, SHA-1(body + secret).
  Reply Signed(const std::string& path, const Login& login, Json body) {
    // The text is dumped once, then hashed and sent, because the checksum covers exact bytes.
    // Fields of body come after token and v, and overwrite them on equal names. A body of {} is
    // null and adds nothing.
    Json full;
    full["token"] = login.token;
    full["v"] = 0;
    for (auto& [k, v] : body.items()) full[k] = v;
    const std::string text = full.dump();
    return Post(path + "?checksum=" + server::Sha1Hex(text + login.secret), text);
  }
  // The checksum is SHA-1 over the device id and the app secret; the social token is not part of
  // it. On failure the test is marked failed and the returned Login has playerId 0.
  Login LogIn(const std::string& device, const std::string& social = "") {
    Json body = {{"facebookToken", social},
                 {"deviceId", device},
                 {"platform", 3},
                 {"checksum", server::Sha1Hex(device + kAppSecret)}};
    Reply r = Post("/session/login", body);
    Login l;
    EXPECT_EQ(r.Errno(), 0) << r.body;
    if (r.Errno() != 0) return l;
    l.playerId = r.json["data"]["playerId"].get<int64_t>();
    l.token = r.json["data"]["token"].get<std::string>();
    l.secret = r.json["data"]["secret"].get<std::string>();
    return l;
  }
  httplib::Client& http() { return http_; }

 private:
  httplib::Client http_;
};

// A built-in level as a stored user level: its solution as the hints.
inline Json BuiltInLevel(int index) {
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
  Json table = Json::parse(in);
  const Json& l = table.at(index);
  Json hints = Json::array();
  for (const auto& p : l["points"]) hints.push_back({{"x", p["x"]}, {"y", p["y"]}, {"d", 0}});
  return {{"width", l["width"]}, {"height", l["height"]}, {"bricks", l["bricks"]}, {"hints", hints}};
}

// Keeps the order of the reply, which the list tests compare.
inline std::vector<int> Ids(const Reply& r) {
  std::vector<int> ids;
  if (r.json.is_object() && r.json["data"].is_array())
    for (const auto& l : r.json["data"]) ids.push_back(l["_id"].get<int>());
  return ids;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace servertest

#pragma once
// The real corvale-server on a free loopback port for the game's own tests, and a few direct
// requests that put players and levels on it as other phones would.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "SpawnedServer.h"
#include "services/Utils.h"

class LiveServer {
 public:
  // The secret of the game's shipped endpoint records, which the server takes by default too.
  static constexpr const char* kAppSecret = "dev-secret-change-me";

  explicit LiveServer(std::filesystem::path dataDir, std::vector<std::string> extra = {})
      : dataDir_(std::move(dataDir)) {
    std::filesystem::create_directories(dataDir_);
    Start(std::move(extra));
  }
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Starts it (again, on its data folder); port() is 0 when it did not come up.
  void Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {CORVALE_SERVER_BIN, "--port",        "0", "--data-dir",
                                     dataDir_.string(),  "--count-limit", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    process_.Start(std::move(args));
  }
  void Stop() { process_.Stop(); }

  // Holds the process still (connections still open; answers wait), and lets it go on.
  void Pause() { process_.Signal(SIGSTOP); }
  void Resume() { process_.Signal(SIGCONT); }

  int port() const { return process_.port(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  std::string Stderr() { return process_.Stderr(); }

  // Requests the server has answered on this path so far (its log has one line each, written
  // just after the answer: so the log is read once it has been still for a moment).
  int Count(const std::string& path) {
    const std::string line = "POST " + path + " ";
    std::string log = Stderr();
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::string now = Stderr();
      if (now.size() == log.size()) break;
      log = std::move(now);
    }
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  // ---- Other phones ------------------------------------------------------------------------------
  struct Player {
    int playerId = 0;
    std::string token, secret;
  };
  nlohmann::json Post(const std::string& path, const nlohmann::json& body, const Player* signer = nullptr) {
    httplib::Client http("127.0.0.1", port());
    std::string text = body.dump();
    std::string target = path;
    if (signer) target += "?checksum=" + Utils::GetSha1Signature(text + signer->secret);
    auto res = http.Post(target.c_str(), text, "application/json;charset=UTF-8");
    if (!res) return nullptr;
    nlohmann::json reply = nlohmann::json::parse(res->body, nullptr, false);
    return reply.is_discarded() ? nlohmann::json() : reply;
  }
  Player LogIn(const std::string& device) {
    nlohmann::json r = Post("/session/login", {{"facebookToken", ""},
                                               {"deviceId", device},
                                               {"platform", 3},
                                               {"checksum", Utils::GetSha1Signature(device + kAppSecret)}});
    Player p;
    if (r.is_object() && r.value("errno", -1) == 0) {
      p.playerId = r["data"]["playerId"];
      p.token = r["data"]["token"];
      p.secret = r["data"]["secret"];
    }
    return p;
  }
  nlohmann::json Signed(const std::string& path, const Player& p, nlohmann::json body) {
    body["token"] = p.token;
    return Post(path, body, &p);
  }
  // Uploads built-in level `index` (0-based) with its solution as the author's stakes; its id, or 0.
  int Upload(const Player& author, int index) {
    std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
    nlohmann::json table = nlohmann::json::parse(in);
    const nlohmann::json& l = table.at(index);
    nlohmann::json hints = nlohmann::json::array();
    for (const auto& p : l["points"]) hints.push_back({{"x", p["x"]}, {"y", p["y"]}, {"d", 0}});
    nlohmann::json content = {
        {"width", l["width"]}, {"height", l["height"]}, {"bricks", l["bricks"]}, {"hints", hints}};
    nlohmann::json r =
        Signed("/level_auth/upload", author, {{"v", 0}, {"content", content.dump()}, {"playerName", ""}});
    return r.is_object() && r.value("errno", -1) == 0 ? r["data"]["_id"].get<int>() : 0;
  }
  bool Review(const Player& moderator, int levelId, bool approved, bool deleted) {
    nlohmann::json r =
        Signed("/tools/review", moderator, {{"levelId", levelId}, {"approved", approved}, {"deleted", deleted}});
    return r.is_object() && r.value("errno", -1) == 0;
  }
  bool Recommend(const Player& moderator, int levelId) {
    nlohmann::json r = Signed("/tools/recommend", moderator, {{"levelId", levelId}, {"v", 0}});
    return r.is_object() && r.value("errno", -1) == 0;
  }
  // The level as an author's list shows it: plays, wins, review state.
  nlohmann::json MyLevel(const Player& author, int levelId) {
    nlohmann::json r = Signed("/level_auth/my_list", author, {{"v", 0}});
    if (r.is_object() && r["data"].is_array())
      for (const auto& l : r["data"])
        if (l.value("_id", 0) == levelId) return l;
    return nullptr;
  }

 private:
  std::filesystem::path dataDir_;
  SpawnedServer process_;
};

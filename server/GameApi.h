#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelCheck.h"
#include "LevelStore.h"
#include "RateLimiter.h"

namespace server {

// One request as the HTTP layer hands it over.
struct ApiRequest {
  std::string path;
  std::string body;
  std::string checksum;                    // the query's "checksum", empty when absent
  std::string address;                     // the peer's address
  std::optional<std::string> formContent;  // the form field "content", when the body is a form
};

struct ApiReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json;charset=UTF-8";
};

// Failure codes in "errno".
enum class ApiError : int {
  BadRequest = 1,   // not JSON, a missing key, a wrong type or range
  LoginFailed = 2,  // the login checksum does not match
  NotLoggedIn = 3,  // no live session for the token, or the signature does not match
  NotAllowed = 4,   // a moderator's request from a player, someone else's level
  NoSuchLevel = 5,
  LevelRefused = 6,  // the content is no playable level, or the level's state refuses the change
  TooMany = 7,       // the address's rate limit
  ServerFault = 8,
  UnknownPath = 9,
};

struct ApiSettings {
  std::string appSecret;
  std::set<int64_t> moderators;
  std::string savedDir;  // where the level-saving service writes
  int countsPerMinute = 60;
};

// The protocol's paths, from a parsed request to its reply; no HTTP here.
class GameApi {
 public:
  GameApi(LevelStore& store, const LevelCheck& check, ApiSettings settings);
  ApiReply Handle(const ApiRequest& request);
  // Every path served, for the HTTP layer's routes.
  std::vector<std::string> Paths() const;

  static ApiReply Failure(ApiError code, const std::string& message, int status = 200);

 private:
  using Json = nlohmann::ordered_json;
  struct Call;
  using Handler = std::function<ApiReply(GameApi&, Call&)>;

  ApiReply Login(Call& call);
  ApiReply Upload(Call& call);
  ApiReply Edit(Call& call);
  ApiReply List(Call& call);
  ApiReply MyList(Call& call);
  ApiReply Feedback(Call& call);
  ApiReply AddCount(Call& call, Count count);
  ApiReply ReviewList(Call& call);
  ApiReply Review(Call& call);
  ApiReply Recommend(Call& call);
  ApiReply Delete(Call& call);
  ApiReply Tool(Call& call, void (LevelStore::*tool)());
  ApiReply SaveLevels(Call& call);

  // The session of a signed request, or the failure to send.
  std::optional<Session> Authenticate(Call& call, ApiReply& failure, bool moderator = false);
  ApiReply Levels(const std::vector<LevelRecord>& levels) const;

  LevelStore& store_;
  const LevelCheck& check_;
  ApiSettings settings_;
  RateLimiter counts_;
  std::map<std::string, Handler> handlers_;
};

// "2026-12-25T04:08:30.123Z"
std::string IsoTime(int64_t ms);
int64_t NowMs();

}  // namespace server

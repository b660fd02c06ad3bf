/*
 * Answers the game's HTTP calls: it finds the handler for a path, reads typed fields from the JSON
 * body, asks the store to act and turns the outcome into a reply. The handlers share the Call,
 * which carries the request and its parsed body, and report trouble by filling an ApiReply that
 * they then return. Login hands out a token and a secret. Calls that need a session must then
 * carry the token in the body and a checksum made from the body and the secret, which Authenticate
 * verifies before the handler goes on.
 */
#include "GameApi.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "Crypto.h"
#include "JsonFields.h"
#include "ReplyJson.h"
#include "SavedLevels.h"
#include "rules/LevelValidator.h"

namespace server {

namespace {

constexpr int kMaxListLimit = 100;
constexpr size_t kMaxExcludes = 1000;  // more are ignored
constexpr int kMaxOwnLevels = 500;
constexpr int kMaxReviewLevels = 100;
constexpr size_t kMaxIdText = 256;         // device ids and social account ids
constexpr size_t kMaxContent = 60 * 1024;  // a stored level's text

// Without an argument the reply has no "data" key at all, rather than a null one.
ApiReply Success(nlohmann::ordered_json data = nullptr) {
  nlohmann::ordered_json j;
  j["errno"] = 0;
  j["errmsg"] = "";
  if (!data.is_null()) j["data"] = std::move(data);
  return {200, j.dump()};
}

ApiReply BadRequest(const std::string& message) { return GameApi::Failure(ApiError::BadRequest, message, 400); }

// Maps the store's outcome to a reply. On success the text in done travels as errmsg beside errno
// 0, so a non-empty errmsg alone does not mean failure.
ApiReply ChangeReply(Change change, const char* done) {
  switch (change) {
    case Change::Done: {
      nlohmann::ordered_json j;
      j["errno"] = 0;
      j["errmsg"] = done;
      return {200, j.dump()};
    }
    case Change::NotFound: return GameApi::Failure(ApiError::NoSuchLevel, "no such level");
    case Change::NotAuthor: return GameApi::Failure(ApiError::NotAllowed, "only the author may change this level");
    // Leaves the switch for the return at the end, which also gives the function a result for a
    // value outside the enum.
    case Change::Refused: break;
  }
  return GameApi::Failure(ApiError::LevelRefused, "the level's state does not allow this");
}

}  // namespace

// Lives for one Handle call and only refers to the request. The readers touch failure only when a
// field is bad, so a handler may read several fields and check them together; if more than one is
// bad, the last one read is reported.
struct GameApi::Call {
  const ApiRequest& request;
  nlohmann::json body;  // an object
  // The integer under key, or none after filling `failure`.
  std::optional<int> Int(const char* key, ApiReply& failure) {
    auto v = IntField(body, key);
    if (!v) failure = BadRequest(std::string("\"") + key + "\" must be a 32-bit whole number");
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
  }
  std::optional<bool> Bool(const char* key, ApiReply& failure) {
    auto v = BoolField(body, key);
    if (!v) failure = BadRequest(std::string("\"") + key + "\" must be true or false");
    return v;
  }
  std::optional<std::string> Text(const char* key, size_t max, ApiReply& failure) {
    auto v = TextField(body, key);
    // The size is in bytes, not characters, and a text of exactly max bytes passes.
    if (!v || v->size() > max) {
      failure = BadRequest(std::string("\"") + key + "\" must be a text of at most " + std::to_string(max) + " bytes");
      return std::nullopt;
    }
    return v;
  }
};

ApiReply GameApi::Failure(ApiError code, const std::string& message, int status) {
  nlohmann::ordered_json j;
  j["errno"] = static_cast<int>(code);
  j["errmsg"] = message;
  return {status, j.dump()};
}

// Wall-clock time, which can jump when the system clock is set.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Formats UTC with milliseconds: 1500 gives "1970-01-01T00:00:01.500Z".
std::string IsoTime(int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // gmtime_r fills the local tm, whereas gmtime would use a buffer shared between threads.
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// counts_ reads settings_ and not the parameter, which has been moved from by then. This relies on
// settings_ being declared before counts_ in the class, since members are initialised in that
// order.
GameApi::GameApi(LevelStore& store, const LevelCheck& check, ApiSettings settings)
    : store_(store), check_(check), settings_(std::move(settings)), counts_(settings_.countsPerMinute) {
  // Every entry is called with the GameApi and the Call. The lambdas are there to bind an extra
  // argument, so that one method serves several paths.
  handlers_ = {
      {"/session/login", &GameApi::Login},
      {"/level_auth/upload", &GameApi::Upload},
      {"/level/list", &GameApi::List},
      {"/level_auth/my_list", &GameApi::MyList},
      {"/level/feedback", &GameApi::Feedback},
      {"/level/challenge_count", [](GameApi& a, Call& c) { return a.AddCount(c, Count::Play); }},
      {"/level/win_count", [](GameApi& a, Call& c) { return a.AddCount(c, Count::Win); }},
      {"/level/review_list", &GameApi::ReviewList},
      {"/tools/review", &GameApi::Review},
      {"/tools/recommend", &GameApi::Recommend},
      {"/level_auth/delete", &GameApi::Delete},
      {"/level_auth/edit", &GameApi::Edit},
      {"/tools/fix_win_rate", [](GameApi& a, Call& c) { return a.Tool(c, &LevelStore::FixWinRates); }},
      {"/tools/fix_like_rate", [](GameApi& a, Call& c) { return a.Tool(c, &LevelStore::FixLikeRates); }},
      {"/tools/cancel_recommend", [](GameApi& a, Call& c) { return a.Tool(c, &LevelStore::CancelRecommend); }},
      {"/save_supply_area", &GameApi::SaveLevels},
  };
}

std::vector<std::string> GameApi::Paths() const {
  std::vector<std::string> out;
  for (const auto& [path, h] : handlers_) out.push_back(path);
  return out;
}

ApiReply GameApi::Handle(const ApiRequest& request) {
  auto it = handlers_.find(request.path);
  if (it == handlers_.end()) return Failure(ApiError::UnknownPath, "unknown path", 404);
  Call call{request, {}};
  // This path brings its content in a form field, so its body is not parsed as JSON and call.body
  // stays null.
  if (request.path != "/save_supply_area") {
    std::optional<nlohmann::json> body = ParseJson(request.body);
    if (!body || !body->is_object()) return BadRequest("the body must be a JSON object");
    call.body = std::move(*body);
  }
  try {
    // Exceptions from a handler, such as RandomHex finding no random bytes during a login, end
    // here as a general 500 reply that does not reveal their text.
    return it->second(*this, call);
  } catch (const std::exception&) {
    return Failure(ApiError::ServerFault, "the server could not do this now", 500);
  }
}

// Checks in order that there is a token, that it belongs to a session, that the signature fits
// and, if asked, that the player is a moderator. On failure it returns nothing and failure holds
// the reply to send.
std::optional<Session> GameApi::Authenticate(Call& call, ApiReply& failure, bool moderator) {
  auto token = TextField(call.body, "token");
  if (!token || token->empty() || token->size() > kMaxIdText) {
    failure = Failure(ApiError::NotLoggedIn, "not logged in");
    return std::nullopt;
  }
  // Login stores only the SHA-256 of the token, so the lookup must hash the token the same way.
  std::optional<Session> session = store_.FindSession(Sha256Hex(*token), NowMs());
  if (!session) {
    failure = Failure(ApiError::NotLoggedIn, "not logged in");
    return std::nullopt;
  }
  // The signature covers the body exactly as received, followed by the session's secret. Building
  // it from the parsed JSON would break it, since spacing and key order could change.
  if (!ConstantTimeEquals(call.request.checksum, Sha1Hex(call.request.body + session->secret))) {
    failure = Failure(ApiError::NotLoggedIn, "the signature does not match");
    return std::nullopt;
  }
  // Comes after the signature check, so only a caller who has proved to own the session learns
  // whether it may moderate.
  if (moderator && !settings_.moderators.contains(session->playerId)) {
    failure = Failure(ApiError::NotAllowed, "moderators only");
    return std::nullopt;
  }
  return session;
}

ApiReply GameApi::Levels(const std::vector<LevelRecord>& levels) const { return {200, LevelListReply(levels)}; }

ApiReply GameApi::Login(Call& call) {
  ApiReply failure;
  auto social = call.Text("facebookToken", kMaxIdText, failure);
  auto device = call.Text("deviceId", kMaxIdText, failure);
  auto checksum = call.Text("checksum", 64, failure);
  if (!social || !device || !checksum) return failure;
  // The device id may not be empty, while an empty "facebookToken" is accepted as long as the
  // field is there.
  if (device->empty()) return BadRequest("\"deviceId\" must not be empty");
  // No session secret exists yet, so a login is signed with the app's secret appended to the
  // device id.
  if (!ConstantTimeEquals(*checksum, Sha1Hex(*device + settings_.appSecret)))
    return Failure(ApiError::LoginFailed, "login refused");
  // Read once, so the player's login and the new session carry the same time.
  const int64_t now = NowMs();
  const int64_t player = store_.LoginPlayer(*device, *social, now);
  // Each is 16 random bytes, or 32 hex digits. The token is stored as a hash, but the secret is
  // passed to the store as it is, because Authenticate needs its text to recompute signatures.
  const std::string token = RandomHex(16), secret = RandomHex(16);
  store_.CreateSession(Sha256Hex(token), player, secret, now);
  Json data;
  data["playerId"] = player;
  data["token"] = token;
  data["secret"] = secret;
  return Success(std::move(data));
}

ApiReply GameApi::Upload(Call& call) {
  ApiReply failure;
  // Authentication comes before the content is read, so the level check is not run for callers
  // without a session.
  auto session = Authenticate(call, failure);
  if (!session) return failure;
  auto content = call.Text("content", kMaxContent, failure);
  if (!content) return failure;
  // Check returns an empty text for an accepted level and otherwise the reason, which goes to the
  // client.
  if (std::string why = check_.Check(*content); !why.empty()) return Failure(ApiError::LevelRefused, why);
  const int id = store_.AddLevel(session->playerId, store_.PlayerName(session->playerId), *content, NowMs());
  Json data;
  data["_id"] = id;
  return Success(std::move(data));
}

ApiReply GameApi::Edit(Call& call) {
  ApiReply failure;
  auto session = Authenticate(call, failure);
  if (!session) return failure;
  auto content = call.Text("content", kMaxContent, failure);
  auto id = call.Int("id", failure);
  if (!content || !id) return failure;
  if (std::string why = check_.Check(*content); !why.empty()) return Failure(ApiError::LevelRefused, why);
  // The player id goes along because the store decides whether this player is the author. A
  // mismatch comes back as NotAuthor.
  return ChangeReply(store_.EditLevel(*id, session->playerId, store_.PlayerName(session->playerId), *content),
                     "edited");
}

ApiReply GameApi::List(Call& call) {
  ApiReply failure;
  auto type = IntField(call.body, "type", 0, 7);
  if (!type) return BadRequest("\"type\" must be a level list type (1 to 7)");
  // This handler has no session, so it cannot know whose levels are meant.
  if (*type == static_cast<int>(LevelType::MyLevel))
    return BadRequest("the author's own levels come from /level_auth/my_list");
  ListQuery q;
  q.type = static_cast<LevelType>(*type);
  auto limit = call.body.find("limit");
  // Negative and non-negative numbers are read by separate branches below, because a value above
  // the signed 64-bit range would turn negative if read as signed. So -5 and 0 become 1, and 5000
  // becomes 100, while 2.5 is refused here.
  if (limit == call.body.end() || !limit->is_number_integer()) return BadRequest("\"limit\" must be a whole number");
  // Any whole number, however large, is clamped.
  if (limit->is_number_unsigned())
    q.limit = static_cast<int>(std::clamp<uint64_t>(limit->get<uint64_t>(), 1, kMaxListLimit));
  else
    q.limit = static_cast<int>(std::clamp<int64_t>(limit->get<int64_t>(), 1, kMaxListLimit));
  auto excludes = call.body.find("excludes");
  // A missing or null "excludes" means that nothing is excluded.
  if (excludes != call.body.end() && !excludes->is_null()) {
    if (!excludes->is_array()) return BadRequest("\"excludes\" must be an array of level ids");
    for (const auto& e : *excludes) {
      auto id = IntValue(e);
      if (!id) return BadRequest("\"excludes\" must be an array of level ids");
      // Ids past the limit are dropped but still checked, so a bad entry refuses the request
      // wherever it stands.
      if (q.excludes.size() < kMaxExcludes) q.excludes.push_back(static_cast<int>(*id));
    }
  }
  return Levels(store_.List(q));
}

ApiReply GameApi::MyList(Call& call) {
  ApiReply failure;
  auto session = Authenticate(call, failure);
  if (!session) return failure;
  return Levels(store_.ListByAuthor(session->playerId, kMaxOwnLevels));
}

ApiReply GameApi::Feedback(Call& call) {
  ApiReply failure;
  auto like = call.Bool("like", failure);
  auto id = call.Int("levelId", failure);
  if (!like || !id) return failure;
  // Counted by address, since no session is needed here, and only after the fields are read, so a
  // malformed request uses up none of the allowance. Likes, dislikes, plays and wins all draw on
  // the same counts_.
  if (!counts_.Allow(call.request.address)) return Failure(ApiError::TooMany, "too many requests", 429);
  return ChangeReply(store_.AddCount(*id, *like ? Count::Like : Count::Dislike), "");
}

ApiReply GameApi::AddCount(Call& call, Count count) {
  ApiReply failure;
  auto id = call.Int("levelId", failure);
  if (!id) return failure;
  if (!counts_.Allow(call.request.address)) return Failure(ApiError::TooMany, "too many requests", 429);
  return ChangeReply(store_.AddCount(*id, count), "");
}

ApiReply GameApi::ReviewList(Call& call) {
  ApiReply failure;
  // The session itself is not kept: only the moderator's right matters here, not who it is.
  if (!Authenticate(call, failure, true)) return failure;
  return Levels(store_.ReviewList(kMaxReviewLevels));
}

ApiReply GameApi::Review(Call& call) {
  ApiReply failure;
  if (!Authenticate(call, failure, true)) return failure;
  auto id = call.Int("levelId", failure);
  auto approved = call.Bool("approved", failure);
  auto deleted = call.Bool("deleted", failure);
  if (!id || !approved || !deleted) return failure;
  return ChangeReply(store_.Review(*id, *approved, *deleted), "reviewed");
}

ApiReply GameApi::Recommend(Call& call) {
  ApiReply failure;
  if (!Authenticate(call, failure, true)) return failure;
  auto id = call.Int("levelId", failure);
  if (!id) return failure;
  return ChangeReply(store_.Recommend(*id, NowMs()), "recommended");
}

ApiReply GameApi::Delete(Call& call) {
  ApiReply failure;
  auto session = Authenticate(call, failure);
  if (!session) return failure;
  auto id = call.Int("levelId", failure);
  if (!id) return failure;
  return ChangeReply(store_.RemoveLevel(*id, session->playerId), "deleted");
}

// The store's job returns nothing, so it can report failure only by throwing, which Handle turns
// into a 500 reply.
ApiReply GameApi::Tool(Call& call, void (LevelStore::*tool)()) {
  ApiReply failure;
  if (!Authenticate(call, failure, true)) return failure;
  (store_.*tool)();
  return Success();
}

ApiReply GameApi::SaveLevels(Call& call) {
  const auto& content = call.request.formContent;
  if (!content) return BadRequest("the form field \"content\" is missing");
  std::optional<nlohmann::json> table = ParseJson(*content);
  // An empty array is refused too, so an empty table is never saved.
  if (!table || !table->is_array() || table->empty()) return BadRequest("\"content\" must be a JSON array of levels");
  // All levels are checked before anything is saved, so one bad level keeps the whole table out.
  // The rules are applied only to a level that could be read, and only the first fault is
  // reported, with an index from 0: a fault in the third level starts with "[2] ".
  for (size_t i = 0; i < table->size(); ++i) {
    std::string why;
    std::optional<LevelConfig> level = ReadLevelConfig((*table)[i], why);
    if (level) {
      std::vector<rules::LevelFault> faults = rules::ValidateLevel(*level, check_.kinds());
      if (!faults.empty()) why = faults.front().Describe(level->id);
    }
    if (!why.empty()) return Failure(ApiError::LevelRefused, "[" + std::to_string(i) + "] " + why, 400);
  }
  // Saves the text as it was received, not a rewritten form of the parsed table.
  const std::string name = SaveLevelTable(settings_.savedDir, *content);
  return {200, "saved " + name, "text/plain;charset=UTF-8"};
}

}  // namespace server

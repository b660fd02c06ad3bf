/*
 * Turns request records into ordered JSON and reply text into typed results. A derived request
 * record starts from its base's object and appends its own keys; BodyText then makes the text to
 * send. The three reply parsers first go through ReadBase for the error number and message, and
 * the login and list parsers go on to "data". A parser returns either a whole result or nothing.
 */
#include "flow/HttpRecords.h"

#include "runtime/Json.h"

using nlohmann::ordered_json;

ordered_json ToJson(const TokenOnly& r) { return {{"token", r.token}, {"v", r.v}}; }

ordered_json ToJson(const LoginParam& r) {
  return {
      {"facebookToken", r.facebookToken}, {"deviceId", r.deviceId}, {"platform", r.platform}, {"checksum", r.checksum}};
}

ordered_json ToJson(const UploadLevel& r) {
  // The cast selects the base overload; without it the call would pick this same function and
  // recurse without end.
  ordered_json j = ToJson(static_cast<const TokenOnly&>(r));
  j["content"] = r.content;
  j["playerName"] = r.playerName;
  return j;
}

ordered_json ToJson(const EditLevel& r) {
  ordered_json j = ToJson(static_cast<const UploadLevel&>(r));
  j["id"] = r.id;
  return j;
}

ordered_json ToJson(const DeleteLevel& r) {
  ordered_json j = ToJson(static_cast<const TokenOnly&>(r));
  j["levelId"] = r.levelId;
  return j;
}

ordered_json ToJson(const FetchLevel& r) {
  return {{"limit", r.limit}, {"type", r.type}, {"excludes", r.excludes}, {"v", r.v}};
}

ordered_json ToJson(const FeedBackLevel& r) { return {{"like", r.like}, {"levelId", r.levelId}}; }

ordered_json ToJson(const ReviewLevel& r) {
  return {{"token", r.token}, {"levelId", r.levelId}, {"approved", r.approved}, {"deleted", r.deleted}};
}

ordered_json ToJson(const RecommendLevel& r) { return {{"token", r.token}, {"levelId", r.levelId}, {"v", r.v}}; }

ordered_json ToJson(const LevelIdOnly& r) { return {{"levelId", r.levelId}, {"v", r.v}}; }

std::string BodyText(const ordered_json& body) {
  // The library's default handler throws on invalid UTF-8, so `replace` is what lets a text with a
  // broken sequence still be written.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Returns false so that ReadBase can report and leave in one statement. The parsers return an
// optional, so they use a comma expression that discards the false and yields nullopt. `error` may
// be null.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The reply's object and its "errno" and "errmsg".
bool ReadBase(const std::string& text, nlohmann::json& j, BaseResult& out, std::string* error) {
  // Checked before parsing, so an oversized text costs no parse. The shift turns bytes into MiB:
  // 16777216 >> 20 is 16.
  if (text.size() > kMaxReplyBytes)
    return Fail(error, "the reply is larger than " + std::to_string(kMaxReplyBytes >> 20) + " MiB");
  std::string why;
  std::optional<nlohmann::json> parsed = rt::TryParseJson(text, &why);
  if (!parsed) return Fail(error, why);
  if (!parsed->is_object()) return Fail(error, "the reply is not a JSON object");
  j = std::move(*parsed);
  std::optional<int32_t> no = rt::JsonField<int32_t>(j, "errno");
  // JsonField gives nothing for a missing key and for a wrong type alike; contains() tells the two
  // apart for the message.
  if (!no) return Fail(error, j.contains("errno") ? "errno: not a 32-bit integer" : "errno: missing");
  out.errNo = *no;
  if (auto it = j.find("errmsg"); it != j.end()) {
    std::optional<std::string> msg = rt::JsonAs<std::string>(*it);
    if (!msg) return Fail(error, "errmsg: not a text");
    out.errmsg = std::move(*msg);
  }
  return true;
}

}  // namespace

std::optional<BaseResult> ParseBaseResult(const std::string& text, std::string* error) {
  nlohmann::json j;
  BaseResult r;
  if (!ReadBase(text, j, r, error)) return std::nullopt;
  return r;
}

std::optional<LoginResult> ParseLoginResult(const std::string& text, std::string* error) {
  nlohmann::json j;
  LoginResult r;
  if (!ReadBase(text, j, r, error)) return std::nullopt;
  // A refusal by the server is still a parsed reply: it comes back with its errNo and a default
  // `data`, so callers must test errNo before using `data`.
  if (r.errNo != 0) return r;
  auto data = j.find("data");
  if (data == j.end() || !data->is_object()) return Fail(error, "data: missing or not an object"), std::nullopt;
  auto id = rt::JsonField<int32_t>(*data, "playerId");
  auto token = rt::JsonField<std::string>(*data, "token");
  auto secret = rt::JsonField<std::string>(*data, "secret");
  if (!id) return Fail(error, "data.playerId: missing or not a 32-bit integer"), std::nullopt;
  if (!token || token->empty()) return Fail(error, "data.token: missing, empty or not a text"), std::nullopt;
  if (!secret || secret->empty()) return Fail(error, "data.secret: missing, empty or not a text"), std::nullopt;
  r.data = {*id, std::move(*token), std::move(*secret)};
  return r;
}

std::optional<FetchLevelsResult> ParseFetchLevelsResult(const std::string& text, std::string* error) {
  nlohmann::json j;
  FetchLevelsResult r;
  if (!ReadBase(text, j, r, error)) return std::nullopt;
  if (r.errNo != 0) return r;
  auto data = j.find("data");
  // An empty array passes and gives an empty list.
  if (data == j.end() || !data->is_array()) return Fail(error, "data: missing or not an array"), std::nullopt;
  r.data.reserve(data->size());
  for (size_t i = 0; i < data->size(); ++i) {
    std::string why;
    std::optional<ServerLevelConfig> level = ServerLevelConfig::FromJson((*data)[i], &why);
    // One bad entry rejects the whole list. The index counts from 0, so "data[3]" names the fourth
    // entry.
    if (!level) return Fail(error, "data[" + std::to_string(i) + "]: " + why), std::nullopt;
    r.data.push_back(std::move(*level));
  }
  return r;
}

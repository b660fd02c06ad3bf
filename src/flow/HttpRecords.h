#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/ServerLevelConfig.h"

// The game server's request and reply records. A request is written with its fields in
// declaration order, a base record's first.

struct TokenOnly {
  std::string token;
  int32_t v = 0;
};
struct LoginParam {
  std::string facebookToken;
  std::string deviceId;
  int32_t platform = 0;
  std::string checksum;
};
struct UploadLevel : TokenOnly {
  std::string content;
  std::string playerName;
};
struct EditLevel : UploadLevel {
  int32_t id = 0;
};
struct DeleteLevel : TokenOnly {
  int32_t levelId = 0;
};
struct FetchLevel {
  int32_t limit = 0;
  int32_t type = 0;
  std::vector<int32_t> excludes;
  int32_t v = 0;
};
struct FeedBackLevel {
  bool like = false;
  int32_t levelId = 0;
};
struct ReviewLevel {
  std::string token;
  int32_t levelId = 0;
  bool approved = false;
  bool deleted = false;
};
struct RecommendLevel {
  std::string token;
  int32_t levelId = 0;
  int32_t v = 0;
};
struct LevelIdOnly {
  int32_t levelId = 0;
  int32_t v = 0;
};

nlohmann::ordered_json ToJson(const TokenOnly& r);
nlohmann::ordered_json ToJson(const LoginParam& r);
nlohmann::ordered_json ToJson(const UploadLevel& r);
nlohmann::ordered_json ToJson(const EditLevel& r);
nlohmann::ordered_json ToJson(const DeleteLevel& r);
nlohmann::ordered_json ToJson(const FetchLevel& r);
nlohmann::ordered_json ToJson(const FeedBackLevel& r);
nlohmann::ordered_json ToJson(const ReviewLevel& r);
nlohmann::ordered_json ToJson(const RecommendLevel& r);
nlohmann::ordered_json ToJson(const LevelIdOnly& r);

// The body text as sent: compact, non-ASCII as UTF-8, a broken UTF-8 sequence replaced by U+FFFD.
std::string BodyText(const nlohmann::ordered_json& body);

struct BaseResult {
  int32_t errNo = 0;  // "errno" (a macro name in C++): 0 means success
  std::string errmsg;
};
struct LoginData {
  int32_t playerId = 0;
  std::string token;
  std::string secret;
};
struct LoginResult : BaseResult {
  LoginData data;
};
struct FetchLevelsResult : BaseResult {
  std::vector<ServerLevelConfig> data;
};

// The largest reply read: a full list of 100 levels at the server's 64 KiB per body is far below it.
inline constexpr size_t kMaxReplyBytes = 16u << 20;

// Replies. None, a reply over kMaxReplyBytes included, with the reason in `error`, when the text is no JSON object,
// "errno" is missing or no 32-bit integer, or a key has another type; "errmsg" may be missing. The reason never quotes
// the reply. "data" is read only when "errno" is 0: a login needs a player id and a non-empty token and secret; a list
// needs every entry to be a level (ServerLevelConfig::FromJson).
std::optional<BaseResult> ParseBaseResult(const std::string& text, std::string* error);
std::optional<LoginResult> ParseLoginResult(const std::string& text, std::string* error);
std::optional<FetchLevelsResult> ParseFetchLevelsResult(const std::string& text, std::string* error);

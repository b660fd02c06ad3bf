/*
 * Turns game calls into POST requests and their replies into callbacks. A public method fills a
 * parameter record, serialises it and passes the text to SendPlain, SendList or SendMessage, which
 * differ in what the callback receives; all of them go through Send, as Login does with a handler
 * of its own. A reply counts as success only when the transport worked, the text parsed and its
 * errno is 0. Login stores the token that later bodies carry and the secret that signs their
 * addresses, so it has to succeed before the calls that depend on them.
 */
#include "flow/HttpMan.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "config/ConfigMan.h"
#include "flow/HttpManager.h"
#include "flow/HttpRecords.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "services/AppConstant.h"
#include "services/Constant.h"
#include "services/Utils.h"

namespace {

std::string TrueFalse(bool b) { return b ? "True" : "False"; }

// Why a reply that came back is no answer; the reason never quotes it.
void LogUnreadable(const std::string& path, const std::string& why) {
  rt::LogWarn("HttpMan: " + path + ": unreadable reply: " + why);
}

// A refusal is a normal answer and is logged as information, while a reply that can't be parsed is
// a warning.
void LogRefused(const std::string& path, int errNo) {
  rt::LogInfo("HttpMan: " + path + ": the server answered errno " + std::to_string(errNo));
}

// The whole text as a number from 0; none for "", "12x", "-1" or out of range.
std::optional<int> Whole(const std::string& text) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "12x" yields 12 with ptr short of
  // the end; comparing ptr with the end is what rejects it. "-1" parses fully and falls to the
  // sign test.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || value < 0) return std::nullopt;
  return value;
}

// On the next frame, as a reply would come: a callback never runs inside the call.
void Later(std::function<void()> fn) { rt::Delay(0, std::move(fn)); }

}  // namespace

const ServerHttpConfig& HttpMan::Endpoint() {
  return *ConfigMan::Instance()->GetServerHttpConfig(AppConstant::ServerType);
}

std::string HttpMan::GetServerUrl() const {
  // The override replaces address and port together, and the endpoint record is then not read for
  // either. GetAppSecret still takes its secret from that record.
  if (!AppConstant::ServerUrlOverride.empty())
    return AppConstant::ServerUrlOverride + ":" + AppConstant::ServerPortOverride;
  const ServerHttpConfig& c = Endpoint();
  return c.url + ":" + c.port;
}

// Both outputs are written only once everything has been checked, so a false return leaves the
// caller's values as they were. The scheme must be in lower case.
bool HttpMan::SplitServerAddress(const std::string& text, std::string* url, std::string* port) {
  const bool tls = text.rfind("https://", 0) == 0;
  if (!tls && text.rfind("http://", 0) != 0) return false;
  std::string rest = text.substr(tls ? 8 : 7);
  // Drops one slash only; a second one, or a path, stays in the text and fails the host or port
  // check below.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // The host ends at the port's colon; an IPv6 host is in brackets.
  size_t hostEnd = rest.rfind('[', 0) == 0 ? rest.find(']') : rest.find(':');
  // For "[::1]:8080" the closing bracket is at 4; stepping past it gives the host "[::1]" and the
  // rest ":8080". An index below 2 would mean empty brackets.
  if (rest.rfind('[', 0) == 0) {
    if (hostEnd == std::string::npos || hostEnd < 2) return false;
    ++hostEnd;
  }
  std::string host = rest.substr(0, hostEnd);
  std::string after = hostEnd == std::string::npos ? "" : rest.substr(hostEnd);
  bool ipv6 = host.rfind('[', 0) == 0;
  // For IPv6 the loop skips both brackets. Such a host has at least three characters by now, so
  // the unsigned subtraction can't wrap.
  for (size_t i = ipv6 ? 1 : 0; i < host.size() - (ipv6 ? 1 : 0); ++i) {
    // isalnum and isxdigit are undefined for negative values, which a plain char above 127 may be.
    unsigned char c = static_cast<unsigned char>(host[i]);
    bool ok = ipv6 ? (std::isxdigit(c) || c == ':' || c == '.') : (std::isalnum(c) || c == '.' || c == '-');
    if (!ok) return false;
  }
  if (host.empty()) return false;
  if (after.empty()) {
    *port = tls ? "443" : "80";
  } else {
    // What follows the host must be a colon and a whole number: "host:" and "[::1]x" both fail
    // here. Writing the number back normalises it, so ":0080" is stored as "80".
    std::optional<int> n = after[0] == ':' ? Whole(after.substr(1)) : std::nullopt;
    if (!n || *n < 1 || *n > 65535) return false;
    *port = std::to_string(*n);
  }
  *url = (tls ? "https://" : "http://") + host;
  return true;
}

std::string HttpMan::GetAppSecret() const { return Endpoint().secret; }

// The switch has no default, so an enumerator added without a case falls through to "none", which
// GetUrl would then append to the address. The path also names the request in the log.
std::string HttpMan::GetProtocol(ProtocolName name) {
  switch (name) {
    case ProtocolName::GET_PROFILE: return "/profile/get";
    case ProtocolName::CREATE_PROFILE: return "/profile/create";
    case ProtocolName::UPDATE_PROFILE_TO_SVR: return "/profile/update";
    case ProtocolName::LOGIN: return "/session/login";
    case ProtocolName::UPLOAD_LEVEL: return "/level_auth/upload";
    case ProtocolName::FETCH_LEVELS: return "/level/list";
    case ProtocolName::FETCH_MY_LEVELS: return "/level_auth/my_list";
    case ProtocolName::FEED_BACK_LEVEL: return "/level/feedback";
    case ProtocolName::CHALLENGE_COUNT: return "/level/challenge_count";
    case ProtocolName::WIN_COUNT: return "/level/win_count";
    case ProtocolName::REVIEW_LEVELS: return "/level/review_list";
    case ProtocolName::REVIEW: return "/tools/review";
    case ProtocolName::RECOMMEND: return "/tools/recommend";
    case ProtocolName::DELETE: return "/level_auth/delete";
    case ProtocolName::EDIT_LEVEL: return "/level_auth/edit";
    case ProtocolName::FIX_WINRATE: return "/tools/fix_win_rate";
    case ProtocolName::FIX_LIKERATE: return "/tools/fix_like_rate";
    case ProtocolName::CANCEL_RECOMMEND: return "/tools/cancel_recommend";
  }
  return "none";
}

std::string HttpMan::GetUrl(ProtocolName name, bool isCheckSum, const std::string& paramsStr) const {
  std::string u = GetServerUrl() + GetProtocol(name);
  if (!isCheckSum) return u;
  u += u.find('?') == std::string::npos ? "?checksum=" : "&checksum=";
  // The signature is the SHA-1 of the body text followed directly by the login secret, so
  // paramsStr must match the posted bytes exactly; serialising the record a second time for the
  // post could break that.
  return u + Utils::GetSha1Signature(paramsStr + secret);
}

bool HttpMan::IsBindFB() const {
  PlayerMan* pm = PlayerMan::Instance();
  pm->InitData();  // the stored record, when nothing has loaded it yet
  // The test is for a player name that is both present and not empty; the login token plays no
  // part in it.
  return pm->player.playerName && !pm->player.playerName->empty();
}

// The same body string is signed and posted, which keeps the checksum valid.
void HttpMan::Send(ProtocolName name, const std::string& body, bool isCheckSum, Reply onReply) const {
  HttpManager::Instance()->DoPost(GetUrl(name, isCheckSum, body), body, std::move(onReply));
}

bool HttpMan::NeedsLogin(ProtocolName name) const {
  if (IsLogined()) return true;
  rt::LogWarn("HttpMan: " + GetProtocol(name) + " needs a login; not sent");
  return false;
}

// ---- login

void HttpMan::Login(const std::string& facebookToken, ResultAction callback) {
  std::string deviceId = Utils::GetDeviceId();
  if (deviceId.empty()) {
    // Every device without an id would share one account.
    rt::LogWarn("HttpMan: no device id; login not sent");
    rt::LogInfo("login result:False");
    // The failure is reported on the next frame, so a caller sees the same order of events as with
    // a real reply.
    if (callback) Later([callback] { callback(false); });
    return;
  }
  LoginParam p;
  p.facebookToken = facebookToken;
  p.deviceId = deviceId;
  p.platform = Utils::GetPlatform();
  // Login can't be signed with the session secret, since its reply is what brings that secret. It
  // carries its own checksum in the body instead, made from the device id and the app secret, and
  // is sent with isCheckSum false.
  p.checksum = Utils::GetSha1Signature(deviceId + GetAppSecret());
  Send(ProtocolName::LOGIN, BodyText(ToJson(p)), false, [callback](bool ok, const std::string& text) {
    rt::LogInfo("login result:" + TrueFalse(ok));
    bool success = false;
    if (ok) {
      std::string why;
      std::optional<LoginResult> r = ParseLoginResult(text, &why);
      if (!r) {
        LogUnreadable(GetProtocol(ProtocolName::LOGIN), why);
      } else if (r->errNo != 0) {
        LogRefused(GetProtocol(ProtocolName::LOGIN), r->errNo);
      } else {
        HttpMan* self = HttpMan::Instance();
        // Token and secret are replaced together, and only by an accepted login; after a failed
        // attempt the earlier pair stays in use.
        self->token = std::move(r->data.token);
        self->secret = std::move(r->data.secret);
        PlayerMan* pm = PlayerMan::Instance();
        // The stored record has to be loaded before the id is set, so that the flush writes the id
        // along with the player's existing data.
        pm->InitData();
        pm->player.playerId = r->data.playerId;
        pm->FlushToStorage();
        success = true;
      }
    }
    // Runs last, so on success the callback can already send requests with the new token and
    // secret.
    if (callback) callback(success);
  });
}

// ---- the shared reply handling

void HttpMan::SendPlain(ProtocolName name, const std::string& body, bool isCheckSum, const char* resultLine,
                        ResultAction action) const {
  // The lambda keeps resultLine as a bare pointer until the reply comes, so callers must pass a
  // string literal or other text that lives as long.
  Send(name, body, isCheckSum, [name, resultLine, action](bool ok, const std::string& text) {
    // This logs the transport's result alone: "True" may still be followed by a refusal and a
    // false callback.
    rt::LogInfo(resultLine + TrueFalse(ok));
    bool success = false;
    if (ok) {
      std::string why;
      std::optional<BaseResult> r = ParseBaseResult(text, &why);
      if (!r)
        LogUnreadable(GetProtocol(name), why);
      else if (!(success = r->errNo == 0))
        LogRefused(GetProtocol(name), r->errNo);
    }
    if (action) action(success);
  });
}

void HttpMan::SendList(ProtocolName name, const std::string& body, bool isCheckSum, const char* resultLine,
                       LevelsAction action) const {
  Send(name, body, isCheckSum, [name, resultLine, action](bool ok, const std::string& text) {
    rt::LogInfo(resultLine + TrueFalse(ok));
    bool success = false;
    // Stays empty on every failure. The callback gets a reference to this local list, so it must
    // copy whatever it wants to keep.
    std::vector<ServerLevelConfig> levels;
    if (ok) {
      std::string why;
      std::optional<FetchLevelsResult> r = ParseFetchLevelsResult(text, &why);
      if (!r) {
        LogUnreadable(GetProtocol(name), why);
      } else if (!(success = r->errNo == 0)) {
        LogRefused(GetProtocol(name), r->errNo);
      } else {
        levels = std::move(r->data);
      }
    }
    if (action) action(success, levels);
  });
}

void HttpMan::SendMessage(ProtocolName name, const std::string& body, const char* resultLine,
                          MessageAction action) const {
  Send(name, body, true, [name, resultLine, action](bool ok, const std::string& text) {
    rt::LogInfo(resultLine + TrueFalse(ok));
    bool success = false;
    // Stands when the transport fails or the reply can't be read. Once a reply parses, the
    // server's errmsg replaces it, on success as well as on refusal.
    std::string message = kNetworkError;
    if (ok) {
      std::string why;
      std::optional<BaseResult> r = ParseBaseResult(text, &why);
      if (!r) {
        LogUnreadable(GetProtocol(name), why);
      } else {
        success = r->errNo == 0;
        if (!success) LogRefused(GetProtocol(name), r->errNo);
        message = std::move(r->errmsg);
      }
    }
    if (action) action(success, message);
  });
}

// ---- levels

void HttpMan::UploadLevel(const std::string& content, ResultAction callback) {
  ::UploadLevel p;
  p.token = token;
  p.v = Constant::ApiVersion;
  p.content = content;
  p.playerName = PlayerMan::Instance()->GetPlayerName();
  SendPlain(ProtocolName::UPLOAD_LEVEL, BodyText(ToJson(p)), true, "upload level result:", std::move(callback));
}

// Inside this class the plain name EditLevel means the method, so the record of the same name
// needs the leading "::". UploadLevel, FeedBackLevel, ReviewLevel and RecommendLevel do the same.
void HttpMan::EditLevel(const std::string& content, int id, ResultAction callback) {
  ::EditLevel p;
  p.token = token;
  p.v = Constant::ApiVersion;
  p.content = content;
  p.playerName = PlayerMan::Instance()->GetPlayerName();
  p.id = id;
  SendPlain(ProtocolName::EDIT_LEVEL, BodyText(ToJson(p)), true, "edit level result:", std::move(callback));
}

void HttpMan::FetchLevels(int type, int limit, LevelsAction resultAction) {
  FetchLevel p;
  p.limit = limit;
  p.type = type;
  PlayerMan* pm = PlayerMan::Instance();
  pm->InitData();
  // A record without a list of played challenges sends an empty one, so nothing is left out.
  p.excludes = pm->player.playedChallengeList.value_or(std::vector<int32_t>{});
  p.v = Constant::ApiVersion;
  SendList(ProtocolName::FETCH_LEVELS, BodyText(ToJson(p)), false, "fetch level result:", std::move(resultAction));
}

void HttpMan::FetchMyLevels(LevelsAction resultAction) {
  TokenOnly p{token, Constant::ApiVersion};
  SendList(ProtocolName::FETCH_MY_LEVELS, BodyText(ToJson(p)), true, "fetch level result:", std::move(resultAction));
}

// The record takes the flag first and the id second, the reverse of this method's parameters.
void HttpMan::FeedBackLevel(int levelId, bool like, ResultAction resultAction) {
  ::FeedBackLevel p{like, levelId};
  SendPlain(ProtocolName::FEED_BACK_LEVEL, BodyText(ToJson(p)), false,
            "feed back level result:", std::move(resultAction));
}

void HttpMan::AddChallengeLevelCount(int levelId, ResultAction resultAction) {
  LevelIdOnly p{levelId, Constant::ApiVersion};
  SendPlain(ProtocolName::CHALLENGE_COUNT, BodyText(ToJson(p)), false,
            "challenge level result:", std::move(resultAction));
}

void HttpMan::AddLevelWinCount(int levelId, ResultAction resultAction) {
  LevelIdOnly p{levelId, Constant::ApiVersion};
  SendPlain(ProtocolName::WIN_COUNT, BodyText(ToJson(p)), false, "win level result:", std::move(resultAction));
}

void HttpMan::RemoveLevel(int levelId, MessageAction resultAction) {
  DeleteLevel p;
  p.token = token;
  p.v = Constant::ApiVersion;
  p.levelId = levelId;
  SendMessage(ProtocolName::DELETE, BodyText(ToJson(p)), "review level result:", std::move(resultAction));
}

// ---- moderation and maintenance

void HttpMan::FetchReviewLevels(LevelsAction resultAction) {
  // Without a login nothing is posted, but the caller still gets its answer: false and an empty
  // list, a frame later. ReviewLevel and RecommendLevel follow the same pattern with kNetworkError
  // as the message.
  if (!NeedsLogin(ProtocolName::REVIEW_LEVELS)) {
    rt::LogInfo("fetch review level result:False");
    if (resultAction) Later([resultAction] { resultAction(false, {}); });
    return;
  }
  TokenOnly p{token, Constant::ApiVersion};
  SendList(ProtocolName::REVIEW_LEVELS, BodyText(ToJson(p)), true,
           "fetch review level result:", std::move(resultAction));
}

void HttpMan::ReviewLevel(int levelId, bool approved, bool deleted, MessageAction resultAction) {
  if (!NeedsLogin(ProtocolName::REVIEW)) {
    rt::LogInfo("review level result:False");
    if (resultAction) Later([resultAction] { resultAction(false, kNetworkError); });
    return;
  }
  ::ReviewLevel p{token, levelId, approved, deleted};
  SendMessage(ProtocolName::REVIEW, BodyText(ToJson(p)), "review level result:", std::move(resultAction));
}

void HttpMan::RecommendLevel(int levelId, MessageAction resultAction) {
  if (!NeedsLogin(ProtocolName::RECOMMEND)) {
    rt::LogInfo("review level result:False");
    if (resultAction) Later([resultAction] { resultAction(false, kNetworkError); });
    return;
  }
  ::RecommendLevel p{token, levelId, Constant::ApiVersion};
  SendMessage(ProtocolName::RECOMMEND, BodyText(ToJson(p)), "review level result:", std::move(resultAction));
}

// Shared by the three maintenance requests, which differ only in path. They take no callback, so
// the outcome shows in the log alone.
void HttpMan::SendTool(ProtocolName name) const {
  if (!NeedsLogin(name)) {
    rt::LogInfo("fix win rate result:False");
    return;
  }
  TokenOnly p{token, Constant::ApiVersion};
  SendPlain(name, BodyText(ToJson(p)), true, "fix win rate result:", nullptr);
}

void HttpMan::FixWinRate() { SendTool(ProtocolName::FIX_WINRATE); }
void HttpMan::FixLikeRate() { SendTool(ProtocolName::FIX_LIKERATE); }
void HttpMan::CancelRecommend() { SendTool(ProtocolName::CANCEL_RECOMMEND); }

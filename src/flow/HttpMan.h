#pragma once
#include <functional>
#include <string>
#include <vector>

#include "flow/ServerLevelConfig.h"
#include "runtime/PersistentSingleton.h"

struct ServerHttpConfig;

// The game server's paths; GetProtocol gives each one's path.
enum class ProtocolName : int {
  GET_PROFILE = 0,
  CREATE_PROFILE = 1,
  UPDATE_PROFILE_TO_SVR = 2,
  LOGIN = 4,
  UPLOAD_LEVEL = 5,
  FETCH_LEVELS = 6,
  FETCH_MY_LEVELS = 7,
  FEED_BACK_LEVEL = 8,
  CHALLENGE_COUNT = 9,
  WIN_COUNT = 10,
  REVIEW_LEVELS = 11,
  REVIEW = 12,
  RECOMMEND = 13,
  DELETE = 14,
  EDIT_LEVEL = 15,
  FIX_WINRATE = 16,
  FIX_LIKERATE = 17,
  CANCEL_RECOMMEND = 18,
};

// The game-server client: builds each request, signs it where needed, posts it through
// HttpManager and hands its caller a success flag (and data). Callbacks run on the main thread,
// never inside the call; any of them may be absent, and then the reply is only logged. The login's
// token and secret are kept in memory only, for the rest of the process.
class HttpMan : public PersistentSingleton<HttpMan> {
 public:
  using ResultAction = std::function<void(bool)>;
  using LevelsAction = std::function<void(bool, const std::vector<ServerLevelConfig>&)>;
  using MessageAction = std::function<void(bool, const std::string&)>;

  // The message of every failure that is not the server's own.
  static constexpr const char* kNetworkError = "network error!";

  void Login(const std::string& facebookToken, ResultAction callback);
  void UploadLevel(const std::string& content, ResultAction callback);
  void EditLevel(const std::string& content, int id, ResultAction callback);
  // Leaves out the challenges the player has won.
  void FetchLevels(int type, int limit, LevelsAction resultAction);
  void FetchMyLevels(LevelsAction resultAction);
  void FeedBackLevel(int levelId, bool like, ResultAction resultAction);
  // One more play of the server level.
  void AddChallengeLevelCount(int levelId, ResultAction resultAction);
  // One more win of the server level.
  void AddLevelWinCount(int levelId, ResultAction resultAction);
  void RemoveLevel(int levelId, MessageAction resultAction);

  // Moderation and maintenance: sent only while logged in; otherwise they fail without a request.
  void FetchReviewLevels(LevelsAction resultAction);
  void ReviewLevel(int levelId, bool approved, bool deleted, MessageAction resultAction);
  void RecommendLevel(int levelId, MessageAction resultAction);
  void FixWinRate();
  void FixLikeRate();
  void CancelRecommend();

  // The chosen endpoint's url + ":" + port; the desktop's --server replaces both.
  std::string GetServerUrl() const;
  // "http://HOST[:PORT]" or "https://HOST[:PORT]" (an optional trailing "/") as scheme and host,
  // and port (80 or 443 when none is given), as an endpoint record keeps them; false for anything
  // else, a path, query or user name included. Reads the desktop's --server.
  static bool SplitServerAddress(const std::string& text, std::string* url, std::string* port);
  // The path of the request; "none" for a value outside the table.
  static std::string GetProtocol(ProtocolName name);
  // Base address + path, and when isCheckSum "?checksum=" (or "&checksum=") with the signature of
  // paramsStr (the exact body sent) + the login secret.
  std::string GetUrl(ProtocolName name, bool isCheckSum, const std::string& paramsStr) const;
  bool IsLogined() const { return !token.empty(); }
  // A social account is bound to the player record.
  bool IsBindFB() const;
  // The chosen endpoint's app signing secret, used by the login only.
  std::string GetAppSecret() const;

 private:
  using Reply = std::function<void(bool transportOk, const std::string& text)>;
  // Serialises, signs when `isCheckSum`, posts; `onReply` gets the transport's result.
  void Send(ProtocolName name, const std::string& body, bool isCheckSum, Reply onReply) const;
  // Success = errno 0; logs `resultLine` with the transport's result.
  void SendPlain(ProtocolName name, const std::string& body, bool isCheckSum, const char* resultLine,
                 ResultAction action) const;
  void SendList(ProtocolName name, const std::string& body, bool isCheckSum, const char* resultLine,
                LevelsAction action) const;
  void SendMessage(ProtocolName name, const std::string& body, const char* resultLine, MessageAction action) const;
  void SendTool(ProtocolName name) const;
  // False (and the request is dropped) when not logged in.
  bool NeedsLogin(ProtocolName name) const;

  static const ServerHttpConfig& Endpoint();

  std::string token;   // from the last successful login; empty before
  std::string secret;  // the same login's signing secret
};

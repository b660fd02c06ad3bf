#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/LevelType.h"

namespace server {

// One stored level, as the lists return it.
struct LevelRecord {
  int id = 0;
  int64_t playerId = 0;
  std::string playerName;
  std::string content;
  int64_t likeCount = 0;
  int64_t feedbackCount = 0;  // likes and dislikes
  int64_t challengeCount = 0;
  int64_t winCount = 0;
  int64_t createdAtMs = 0;
  bool approved = false;
  bool deleted = false;  // rejected by a moderator or removed by the author
  bool removed = false;  // removed by the author
};

struct Session {
  int64_t playerId = 0;
  std::string secret;
};

struct ListQuery {
  LevelType type = LevelType::Newest;
  int limit = 20;
  std::vector<int> excludes;
};

enum class Change { Done, NotFound, NotAuthor, Refused };
enum class Count { Play, Win, Like, Dislike };

constexpr int64_t kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;  // since last use

// Where players, sessions and levels live. Every implementation keeps the same schema (Schema.h)
// and the same behaviour; calls may come from many threads at once. Failures of the engine throw
// StoreError.
class LevelStore {
 public:
  virtual ~LevelStore() = default;

  // The player of that social account if one has it, else the device's player (created when new);
  // a non-empty social id is then bound to it.
  virtual int64_t LoginPlayer(const std::string& deviceId, const std::string& socialId, int64_t nowMs) = 0;
  virtual std::string PlayerName(int64_t playerId) = 0;

  virtual void CreateSession(const std::string& tokenHash, int64_t playerId, const std::string& secret,
                             int64_t nowMs) = 0;
  // The live session of that token hash; its last use moves to now. None when unknown or expired.
  virtual std::optional<Session> FindSession(const std::string& tokenHash, int64_t nowMs) = 0;

  virtual int AddLevel(int64_t playerId, const std::string& playerName, const std::string& content, int64_t nowMs) = 0;
  // The author's new content; the level goes back to review. Refused for a level its author removed.
  virtual Change EditLevel(int id, int64_t playerId, const std::string& playerName, const std::string& content) = 0;
  virtual Change RemoveLevel(int id, int64_t playerId) = 0;
  virtual std::optional<LevelRecord> FindLevel(int id) = 0;

  // Public lists: approved, not deleted, not excluded, in the list's order.
  virtual std::vector<LevelRecord> List(const ListQuery& query) = 0;
  virtual std::vector<LevelRecord> ListByAuthor(int64_t playerId, int limit) = 0;
  // Neither approved nor deleted, oldest first.
  virtual std::vector<LevelRecord> ReviewList(int limit) = 0;

  virtual Change Review(int id, bool approved, bool deleted) = 0;
  // Recommended levels are approved; a deleted level is refused.
  virtual Change Recommend(int id, int64_t nowMs) = 0;
  // A count on a level that is not deleted; a win beyond the plays is refused.
  virtual Change AddCount(int id, Count count) = 0;

  // Recompute every stored score from its counts, or clear every recommendation.
  virtual void FixWinRates() = 0;
  virtual void FixLikeRates() = 0;
  virtual void CancelRecommend() = 0;
};

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace server

#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LevelStore.h"

namespace server {

// LevelStore on a PostgreSQL database through libpqxx. A call takes one connection from a small
// pool for its length (waiting when all are busy); sessions live in the database, so several
// processes on one database serve the same players. The schema is created when missing.
class PgLevelStore : public LevelStore {
 public:
  // Connects to the URI (libpq's forms: postgresql://... or key=value); throws StoreError when it cannot.
  explicit PgLevelStore(const std::string& uri, int maxConnections = 16);
  ~PgLevelStore() override;

  int64_t LoginPlayer(const std::string& deviceId, const std::string& socialId, int64_t nowMs) override;
  std::string PlayerName(int64_t playerId) override;
  void CreateSession(const std::string& tokenHash, int64_t playerId, const std::string& secret, int64_t nowMs) override;
  std::optional<Session> FindSession(const std::string& tokenHash, int64_t nowMs) override;
  int AddLevel(int64_t playerId, const std::string& playerName, const std::string& content, int64_t nowMs) override;
  Change EditLevel(int id, int64_t playerId, const std::string& playerName, const std::string& content) override;
  Change RemoveLevel(int id, int64_t playerId) override;
  std::optional<LevelRecord> FindLevel(int id) override;
  std::vector<LevelRecord> List(const ListQuery& query) override;
  std::vector<LevelRecord> ListByAuthor(int64_t playerId, int limit) override;
  std::vector<LevelRecord> ReviewList(int limit) override;
  Change Review(int id, bool approved, bool deleted) override;
  Change Recommend(int id, int64_t nowMs) override;
  Change AddCount(int id, Count count) override;
  void FixWinRates() override;
  void FixLikeRates() override;
  void CancelRecommend() override;

  class Connection;

 private:
  class Lease;
  // Runs fn with a pooled connection; engine failures become StoreError, and a call that meets a
  // broken connection, a serialization failure or a lost race on a unique key is tried again.
  template <typename Fn>
  auto Run(Fn&& fn);
  void FixMean();

  std::string uri_;
  int maxConnections_;
  std::mutex poolMutex_;
  std::condition_variable poolFree_;
  int open_ = 0;  // connections in the pool or leased
  std::vector<std::unique_ptr<Connection>> pool_;
  std::atomic<double> meanWinRate_{0.5};  // of all plays; refreshed at start and by FixWinRates
};

}  // namespace server

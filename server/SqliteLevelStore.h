#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LevelStore.h"

struct sqlite3;

namespace server {

// LevelStore on one SQLite file in WAL mode: a write is on disk before its call returns. Reads
// take a connection of their own from a pool and run side by side. Writes go through one writer
// connection: those that arrive while a transaction commits are committed together in the next
// one, and the log is synced once for them all, while the batch after them already commits.
class SqliteLevelStore : public LevelStore {
 public:
  // Opens (creating when new) the database file; throws StoreError when it cannot.
  explicit SqliteLevelStore(const std::string& path);
  ~SqliteLevelStore() override;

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
  struct Job;
  std::unique_ptr<Connection> Open();
  // Runs fn(Connection&) in a write transaction and returns its result once that is committed;
  // throws what fn threw (fn's changes undone), or the commit's failure.
  template <typename Fn>
  auto Write(Fn&& fn);
  void Commit(std::function<void(Connection&)> run);
  void RunBatch(const std::vector<Job*>& batch);
  void SyncWal(const std::vector<Job*>& batch);
  double MeanWinRate(Connection& c);
  bool FindLevelIn(Connection& c, int id);

  std::string path_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> pool_;
  std::unique_ptr<Connection> writer_;  // used by the caller running a batch only
  std::mutex writeMutex_;
  std::condition_variable written_;
  std::vector<Job*> queued_;
  bool writing_ = false;  // a batch is running
  int walFd_ = -1;        // the write-ahead log, for syncing it
  std::atomic<bool> syncFailed_{false};
  std::atomic<double> meanWinRate_{0.5};  // of all plays; refreshed at start and by FixWinRates
};

}  // namespace server

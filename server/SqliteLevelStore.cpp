/*
 * Keeps players, sessions and levels in SQLite, with separate paths for reads and writes. A read
 * leases a pooled Connection, takes a Statement from it, binds, steps and copies the rows out
 * before the lease ends. A write passes a lambda to Write, which queues it as a Job; in Commit one
 * of the waiting callers runs the queued jobs in a transaction on writer_, syncs the log and then
 * releases their callers. Scores such as win_rate and like_score are stored with the counts, so
 * lists sort on columns. The constructor must set writer_ and walFd_ before its first Write.
 */
#include "SqliteLevelStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include <sqlite3.h>

#include "Schema.h"
#include "Scores.h"

namespace server {

namespace {

// One prepared statement in use: bound, stepped, and reset when it goes out of scope.
class Statement {
 public:
  // An owned statement is finalized at the end; a cached one is reset for its next use.
  Statement(sqlite3* db, sqlite3_stmt* s, bool owned = false) : db_(db), s_(s), owned_(owned) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() {
    // A cached handle still belongs to the Connection's cache, so only an owned one may be
    // finalized here.
    if (owned_) {
      sqlite3_finalize(s_);
      return;
    }
    // The reset also ends the statement's hold on its read snapshot or lock; clearing the bindings
    // frees the text copies and leaves no value for the next user.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  // n_ is raised before use because SQLite numbers parameters from 1. Values therefore go in the
  // order of the question marks in the SQL, and a Statement is bound once in its life.
  Statement& Bind(int64_t v) { return Check(sqlite3_bind_int64(s_, ++n_, v)); }
  // Without this overload an int argument would be ambiguous between int64_t and double.
  Statement& Bind(int v) { return Bind(static_cast<int64_t>(v)); }
  Statement& Bind(double v) { return Check(sqlite3_bind_double(s_, ++n_, v)); }
  Statement& Bind(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string may be gone by the time
    // Step runs.
    return Check(sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  // A row is ready (true) or the statement is done (false).
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
  double Real(int col) const { return sqlite3_column_double(s_, col); }
  std::string Text(int col) const {
    // The text is fetched before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then gives the size of the converted form. NULL reads as an empty
    // string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
  }
  // Counts the rows of the connection's latest finished INSERT, UPDATE or DELETE, so it has to be
  // read right after Step, before another write on the same connection.
  int Changes() const { return sqlite3_changes(db_); }

 private:
  Statement& Check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
    return *this;
  }
  sqlite3* db_;
  sqlite3_stmt* s_;
  bool owned_ = false;
  int n_ = 0;
};

// The numbers are positions in kLevelColumns, so a column added or moved there must be matched
// here. The statement must stand on a row, that is, Step has just returned true.
LevelRecord ReadLevel(const Statement& s) {
  LevelRecord r;
  r.id = static_cast<int>(s.Int(0));
  r.playerId = s.Int(1);
  r.playerName = s.Text(2);
  r.content = s.Text(3);
  r.likeCount = s.Int(4);
  r.feedbackCount = s.Int(5);
  r.challengeCount = s.Int(6);
  r.winCount = s.Int(7);
  r.createdAtMs = s.Int(8);
  r.approved = s.Int(9) != 0;
  r.deleted = s.Int(10) != 0;
  r.removed = s.Int(11) != 0;
  return r;
}

// The trailing space lets a WHERE clause be appended directly.
const std::string kSelectLevels = std::string("SELECT ") + kLevelColumns + " FROM levels ";
constexpr const char* kPublic = "WHERE approved = 1 AND deleted = 0 ";
// Each exclude count makes a different SQL text. With 0 to 16 excludes kept, one list order adds
// at most 17 statements to a connection's cache.
constexpr size_t kCachedExcludes = 16;

}  // namespace

class SqliteLevelStore::Connection {
 public:
  explicit Connection(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so one Connection must be used by
    // one thread at a time. Lease ensures that for readers, and the writing_ flag for the writer.
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle that must be closed, and its message has to be copied
    // before that. A null handle means SQLite could not allocate one.
    if (rc != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + why);
    }
    // Waits up to 5 seconds for a lock held elsewhere before giving up as busy. It is set first
    // because the switch to WAL may itself need a lock.
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    // The writer lowers this to NORMAL after opening; foreign keys are a per-connection setting,
    // so they are turned on for each new one.
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, s] : cache_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // SQLite may fail without giving a message of its own, so the connection's last error fills
      // in. The text is copied before it is freed.
      std::string why = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw StoreError("sqlite: " + why);
    }
  }

  // Cached statements are keyed by their exact SQL text. Two live Statements with the same text on
  // one connection would share a handle and disturb each other's bindings and rows, so the first
  // must go out of scope before the second is prepared.
  Statement Prepare(const std::string& sql, bool cache = true) {
    if (!cache) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
      return Statement(db_, s, true);
    }
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      sqlite3_stmt* s = nullptr;
      // The persistent flag tells SQLite that the statement will be kept for long and reused
      // often.
      if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
      it = cache_.emplace(sql, s).first;
    }
    return Statement(db_, it->second);
  }

  // No transaction is open (none begun, or the engine rolled it back).
  bool Idle() const { return sqlite3_get_autocommit(db_) != 0; }
  // Runs sql and says whether it went through; for the paths that undo.
  bool TryExec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  std::vector<LevelRecord> Levels(Statement& s) {
    std::vector<LevelRecord> out;
    while (s.Step()) out.push_back(ReadLevel(s));
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// A pooled connection for the length of one call.
class SqliteLevelStore::Lease {
 public:
  explicit Lease(SqliteLevelStore& store) : store_(store) {
    {
      // The lock covers only the pool. Opening a new connection happens after it is released, so a
      // slow open does not hold up other readers.
      std::lock_guard lock(store_.poolMutex_);
      if (!store_.pool_.empty()) {
        c_ = std::move(store_.pool_.back());
        store_.pool_.pop_back();
      }
    }
    if (!c_) c_ = store_.Open();
  }
  ~Lease() {
    std::lock_guard lock(store_.poolMutex_);
    // Connections return to the pool and stay there, so it grows to the largest number of reads
    // that ever ran at once. The last one returned is the next one taken, with its statement cache
    // warm.
    store_.pool_.push_back(std::move(c_));
  }
  Connection* operator->() { return c_.get(); }
  Connection& operator*() { return *c_; }

 private:
  SqliteLevelStore& store_;
  std::unique_ptr<Connection> c_;
};

// One write waiting for its batch: run inside the batch's transaction, under a savepoint of its own.
struct SqliteLevelStore::Job {
  std::function<void(Connection&)> run;
  std::exception_ptr error;  // its own failure, or the batch's when the commit failed
  bool done = false;
};

namespace {

void InitSqlite() {
  // The setting is accepted only before SQLite is initialized, which is why the constructor calls
  // this ahead of its first Open.
  static std::once_flag once;
  // The allocation statistics take one process-wide lock on every malloc; nothing here reads them.
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

// The lambda may run on another caller's thread, but this call waits until its job is done, so
// what it captures by reference stays alive. It must not call Write itself: writing_ is set while
// it runs, and the inner call would wait for ever.
template <typename Fn>
auto SqliteLevelStore::Write(Fn&& fn) {
  using Result = std::invoke_result_t<Fn&, Connection&>;
  if constexpr (std::is_void_v<Result>) {
    Commit([&](Connection& c) { fn(c); });
  } else {
    std::optional<Result> result;
    Commit([&](Connection& c) { result = fn(c); });
    // A failed job or commit makes Commit throw, so the result is present whenever this line is
    // reached.
    return std::move(*result);
  }
}

// The first caller to find no batch running becomes the writer: it takes every queued job, commits
// them together, and hands over to the next caller still waiting.
void SqliteLevelStore::Commit(std::function<void(Connection&)> run) {
  if (syncFailed_) throw StoreError("sqlite: the write-ahead log could not be synced; restart the server");
  // The queue holds a pointer to this local, so the function must not leave before done is set.
  // Past that point no other thread touches the job.
  Job job;
  job.run = std::move(run);
  std::unique_lock lock(writeMutex_);
  queued_.push_back(&job);
  while (!job.done) {
    // Waiting in a loop covers both reasons to wake: the job is done, or no batch is running and
    // this caller may take over.
    if (writing_) {
      written_.wait(lock);
      continue;
    }
    writing_ = true;
    std::vector<Job*> batch;
    // Takes the whole queue, usually with this caller's own job in it. It can be empty when that
    // job sits in a batch still being synced; RunBatch then begins no transaction. Once the lock
    // is released, new callers queue for the next batch.
    batch.swap(queued_);
    lock.unlock();
    try {
      RunBatch(batch);
    } catch (...) {
      // RunBatch records the failures of single jobs itself; an exception that escapes it is given
      // to the jobs that have no error yet.
      for (Job* j : batch)
        if (!j->error) j->error = std::current_exception();
    }
    // The next batch may commit while this one's sync is under way.
    lock.lock();
    writing_ = false;
    // Wakes a waiting caller to run the next batch now, before the sync below starts.
    if (!queued_.empty()) written_.notify_all();
    lock.unlock();
    SyncWal(batch);
    lock.lock();
    // Set under the lock and after the sync, so a caller that sees done also sees the final error,
    // and returns without one only when its commit is on disk.
    for (Job* j : batch) j->done = true;
    written_.notify_all();
  }
  if (job.error) std::rethrow_exception(job.error);
}

// The commits so far are on disk once the log is: a batch is answered only after this.
void SqliteLevelStore::SyncWal(const std::vector<Job*>& batch) {
  if (::fdatasync(walFd_) == 0) return;
  // After a failed sync the kernel may have dropped pages of the log; later syncs can no longer
  // vouch for anything, so every write from now on fails.
  syncFailed_ = true;
  const auto error = std::make_exception_ptr(StoreError("sqlite: the write-ahead log could not be synced"));
  // A job that failed by itself keeps its own error. The others were committed and may already be
  // visible to readers, so a StoreError from here does not mean the change is absent.
  for (Job* j : batch)
    if (!j->error) j->error = error;
}

void SqliteLevelStore::RunBatch(const std::vector<Job*>& batch) {
  Connection& c = *writer_;
  std::vector<Job*> open;  // done inside the transaction now open, not yet committed
  open.reserve(batch.size());
  auto failOpen = [&](const std::exception_ptr& error) {
    // The jobs in open shared one transaction, so losing it fails them all with the same error.
    for (Job* j : open) j->error = error;
    open.clear();
  };
  for (Job* job : batch) {
    try {
      // Checked for each job, since a failure may have ended the transaction; the next job then
      // begins a fresh one. IMMEDIATE takes the write lock at once, so a job cannot read first and
      // then fail to become a writer.
      if (c.Idle()) c.Exec("BEGIN IMMEDIATE");
      c.Exec("SAVEPOINT job");
      job->run(c);
      c.Exec("RELEASE job");
      // With jobs A, B and C where B throws, B is rolled back to its savepoint and A and C still
      // commit. If B's failure ended the whole transaction, A gets B's error and C runs in a new
      // one.
      open.push_back(job);
    } catch (...) {
      job->error = std::current_exception();
      // Undo this job alone; when the engine dropped the whole transaction, the earlier jobs failed too.
      if (!c.Idle() && !(c.TryExec("ROLLBACK TO job") && c.TryExec("RELEASE job"))) c.TryExec("ROLLBACK");
      if (c.Idle()) failOpen(job->error);
    }
  }
  // No transaction is left when the batch was empty or when its last failure ended it.
  if (c.Idle()) return;
  try {
    c.Exec("COMMIT");
  } catch (...) {
    c.TryExec("ROLLBACK");
    failOpen(std::current_exception());
  }
}

SqliteLevelStore::SqliteLevelStore(const std::string& path) : path_(path) {
  InitSqlite();
  writer_ = Open();
  // The writer's commits leave the log unsynced; SyncWal syncs it after each batch, outside the
  // write lock, so the next batch need not wait for this one's sync. Checkpoints still sync.
  writer_->Exec("PRAGMA synchronous=NORMAL");
  // The WAL file is created when the database is first read, and it must exist before it is opened
  // by name below.
  writer_->Prepare("SELECT count(*) FROM sqlite_master", false).Step();  // a read opens the log
  // The log may be new: its name must be on disk too.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // A path without a folder, such as "levels.db", has an empty parent, and its entry lies in the
  // current directory.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = dir >= 0 && ::fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  if (!synced) throw StoreError("cannot sync the folder of " + path);
  // A descriptor apart from SQLite's own will do, because fdatasync works on the file. It keeps
  // naming the right file since writer_ stays open, and SQLite removes the log only when the last
  // connection closes.
  walFd_ = ::open((path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
  if (walFd_ < 0) throw StoreError("cannot open " + path + "-wal: " + std::strerror(errno));
  // The destructor does not run when a constructor throws, so the descriptor is closed by hand.
  try {
    Write([](Connection& c) {
      // This runs on existing files too, so the schema statements must tolerate tables that are
      // already there.
      for (const std::string& sql : SchemaStatements("INTEGER PRIMARY KEY")) c.Exec(sql);
    });
    meanWinRate_ = MeanWinRate(*writer_);
  } catch (...) {
    ::close(walFd_);
    throw;
  }
}

SqliteLevelStore::~SqliteLevelStore() {
  if (walFd_ >= 0) ::close(walFd_);
}

std::unique_ptr<SqliteLevelStore::Connection> SqliteLevelStore::Open() { return std::make_unique<Connection>(path_); }

// Total wins over total plays of the levels not deleted: 30 wins in 120 plays give 0.25. COALESCE
// turns the sums over no rows into 0, and without plays the mean is taken as 0.5, which also
// avoids dividing by zero.
double SqliteLevelStore::MeanWinRate(Connection& c) {
  auto s =
      c.Prepare("SELECT COALESCE(SUM(win_count), 0), COALESCE(SUM(challenge_count), 0) FROM levels WHERE deleted = 0");
  if (!s.Step() || s.Int(1) <= 0) return 0.5;
  return static_cast<double>(s.Int(0)) / static_cast<double>(s.Int(1));
}

int64_t SqliteLevelStore::LoginPlayer(const std::string& deviceId, const std::string& socialId, int64_t nowMs) {
  return Write([&](Connection& c) -> int64_t {
    // A known social id decides the player alone: the device id is then neither looked up nor
    // stored.
    if (!socialId.empty()) {
      auto s = c.Prepare("SELECT id FROM players WHERE social_id = ?");
      s.Bind(socialId);
      if (s.Step()) return s.Int(0);
    }
    // 0 stands for "no such device yet". Writes run one after another, so two logins from a new
    // device cannot both find none and insert twice.
    int64_t id = 0;
    {
      auto s = c.Prepare("SELECT id FROM players WHERE device_id = ?");
      s.Bind(deviceId);
      if (s.Step()) id = s.Int(0);
    }
    if (id == 0) {
      auto s = c.Prepare("INSERT INTO players (device_id, created_at) VALUES (?, ?) RETURNING id");
      s.Bind(deviceId).Bind(nowMs);
      if (!s.Step()) throw StoreError("no player id");
      id = s.Int(0);
    }
    {
      // The default name needs the id, so it is set after the insert: player 7 becomes "Player 7".
      // A name already set is kept.
      auto s = c.Prepare("UPDATE players SET name = 'Player ' || id WHERE id = ? AND name = ''");
      s.Bind(id).Step();
    }
    if (!socialId.empty()) {
      // Links the social id only to a player without one; an existing link is not replaced.
      auto s = c.Prepare("UPDATE players SET social_id = ? WHERE id = ? AND social_id IS NULL");
      s.Bind(socialId).Bind(id).Step();
    }
    return id;
  });
}

std::string SqliteLevelStore::PlayerName(int64_t playerId) {
  // The lease is declared before the statement, so the statement is reset before the connection
  // goes back to the pool. The other reads keep this order too.
  Lease c(*this);
  auto s = c->Prepare("SELECT name FROM players WHERE id = ?");
  s.Bind(playerId);
  return s.Step() ? s.Text(0) : std::string();
}

void SqliteLevelStore::CreateSession(const std::string& tokenHash, int64_t playerId, const std::string& secret,
                                     int64_t nowMs) {
  Write([&](Connection& c) {
    // Sessions unused for their whole lifetime go with every new one.
    c.Prepare("DELETE FROM sessions WHERE last_used < ?").Bind(nowMs - kSessionLifetimeMs).Step();
    c.Prepare("INSERT INTO sessions (token_hash, player_id, secret, last_used) VALUES (?, ?, ?, ?)")
        .Bind(tokenHash)
        .Bind(playerId)
        .Bind(secret)
        .Bind(nowMs)
        .Step();
  });
}

std::optional<Session> SqliteLevelStore::FindSession(const std::string& tokenHash, int64_t nowMs) {
  Session session;
  int64_t lastUsed = 0;
  {
    // The scope gives the connection back before the Write below, which may have to wait for a
    // batch.
    Lease c(*this);
    auto s = c->Prepare("SELECT player_id, secret, last_used FROM sessions WHERE token_hash = ?");
    s.Bind(tokenHash);
    if (!s.Step()) return std::nullopt;
    session.playerId = s.Int(0);
    session.secret = s.Text(1);
    lastUsed = s.Int(2);
  }
  // Matches the DELETE in CreateSession: a session exactly kSessionLifetimeMs old is still valid,
  // and one a millisecond older is not.
  if (nowMs - lastUsed > kSessionLifetimeMs) return std::nullopt;
  // The last use is written at most once a minute, so a burst of signed requests reads only.
  if (nowMs - lastUsed > 60000)
    Write([&](Connection& c) {
      c.Prepare("UPDATE sessions SET last_used = ? WHERE token_hash = ?").Bind(nowMs).Bind(tokenHash).Step();
    });
  return session;
}

int SqliteLevelStore::AddLevel(int64_t playerId, const std::string& playerName, const std::string& content,
                               int64_t nowMs) {
  return Write([&](Connection& c) {
    auto s = c.Prepare(
        "INSERT INTO levels (player_id, player_name, content, created_at, win_rate) VALUES (?, ?, ?, ?, ?) "
        "RETURNING id");
    // A new level starts with a win rate drawn from the overall mean, so it has a place in the
    // win-rate lists before anyone plays it.
    s.Bind(playerId).Bind(playerName).Bind(content).Bind(nowMs).Bind(SmoothedWinRate(0, 0, meanWinRate_));
    if (!s.Step()) throw StoreError("no level id");
    return static_cast<int>(s.Int(0));
  });
}

namespace {

// Whether the level is there and whose it is, inside a transaction.
template <typename C>
Change Owner(C& c, int id, int64_t playerId, bool* removed = nullptr) {
  // Done here means only that the player owns the level; nothing has been changed yet.
  auto s = c.Prepare("SELECT player_id, removed FROM levels WHERE id = ?");
  s.Bind(id);
  if (!s.Step()) return Change::NotFound;
  if (removed) *removed = s.Int(1) != 0;
  return s.Int(0) == playerId ? Change::Done : Change::NotAuthor;
}

}  // namespace

Change SqliteLevelStore::EditLevel(int id, int64_t playerId, const std::string& playerName,
                                   const std::string& content) {
  return Write([&](Connection& c) {
    bool removed = false;
    Change owner = Owner(c, id, playerId, &removed);
    if (owner != Change::Done) return owner;
    // A level its author removed stays removed, while one deleted only through Review can come
    // back by an edit.
    if (removed) return Change::Refused;
    // New content needs a new review, so the level leaves the public lists and its recommendation
    // is dropped. Its counts and scores stay.
    c.Prepare(
         "UPDATE levels SET content = ?, player_name = ?, approved = 0, deleted = 0, recommended_at = NULL "
         "WHERE id = ?")
        .Bind(content)
        .Bind(playerName)
        .Bind(id)
        .Step();
    return Change::Done;
  });
}

Change SqliteLevelStore::RemoveLevel(int id, int64_t playerId) {
  return Write([&](Connection& c) {
    Change owner = Owner(c, id, playerId);
    if (owner != Change::Done) return owner;
    // deleted hides the level; removed also keeps EditLevel and Review from bringing it back.
    // Removing it again gives Done once more.
    c.Prepare("UPDATE levels SET deleted = 1, removed = 1, recommended_at = NULL WHERE id = ?").Bind(id).Step();
    return Change::Done;
  });
}
std::optional<LevelRecord> SqliteLevelStore::FindLevel(int id) {
  Lease c(*this);
  // No approved or deleted filter: the caller gets the level in whatever state it is and can tell
  // from the record's flags.
  auto s = c->Prepare(kSelectLevels + "WHERE id = ?");
  s.Bind(id);
  if (!s.Step()) return std::nullopt;
  return ReadLevel(s);
}

std::vector<LevelRecord> SqliteLevelStore::List(const ListQuery& q) {
  std::string filter = kPublic;
  // Two excludes give "AND id NOT IN (?,?)". Only placeholders enter the text; the ids are bound
  // further down.
  if (!q.excludes.empty()) {
    filter += "AND id NOT IN (?";
    for (size_t i = 1; i < q.excludes.size(); ++i) filter += ",?";
    filter += ") ";
  }
  std::string sql = kSelectLevels;
  // The id in each sorted order breaks ties, so levels with equal scores come out in a stable
  // order.
  switch (q.type) {
    case LevelType::Recommend:
      sql += filter + "AND recommended_at IS NOT NULL ORDER BY recommended_at DESC, id DESC";
      break;
    case LevelType::LikeSort: sql += filter + "ORDER BY like_score DESC, id DESC"; break;
    case LevelType::Relax: sql += filter + "ORDER BY win_rate DESC, id DESC"; break;
    case LevelType::MostPlayed: sql += filter + "ORDER BY challenge_count DESC, id DESC"; break;
    // "+" keeps the planner on the win-rate index, in order, rather than sorting every played level.
    case LevelType::MostHard: sql += filter + "AND +challenge_count >= ? ORDER BY win_rate ASC, id ASC"; break;
    // The sample is drawn from the ids alone (an index), then only those rows are read.
    case LevelType::Random: sql += "WHERE id IN (SELECT id FROM levels " + filter + "ORDER BY random()"; break;
    default: sql += filter + "ORDER BY created_at DESC, id DESC"; break;
  }
  // For Random the limit belongs to the inner select, whose bracket is still open.
  sql += q.type == LevelType::Random ? " LIMIT ?)" : " LIMIT ?";
  Lease c(*this);
  // Long exclude lists make statements of their own; they are not kept.
  auto s = c->Prepare(sql, q.excludes.size() <= kCachedExcludes);
  // The binds follow the text: excludes first, then the minimum plays where used, then the limit.
  for (int id : q.excludes) s.Bind(id);
  if (q.type == LevelType::MostHard) s.Bind(kHardMinPlays);
  s.Bind(q.limit);
  return c->Levels(s);
}

std::vector<LevelRecord> SqliteLevelStore::ListByAuthor(int64_t playerId, int limit) {
  Lease c(*this);
  // kPublic is left out, so the author's unapproved and deleted levels are listed as well.
  auto s = c->Prepare(kSelectLevels + "WHERE player_id = ? ORDER BY created_at DESC, id DESC LIMIT ?");
  s.Bind(playerId).Bind(limit);
  return c->Levels(s);
}

std::vector<LevelRecord> SqliteLevelStore::ReviewList(int limit) {
  Lease c(*this);
  auto s = c->Prepare(kSelectLevels + "WHERE approved = 0 AND deleted = 0 ORDER BY created_at ASC, id ASC LIMIT ?");
  s.Bind(limit);
  return c->Levels(s);
}

Change SqliteLevelStore::Review(int id, bool approved, bool deleted) {
  return Write([&](Connection& c) {
    // A recommendation survives only when the level ends up approved and not deleted. A level
    // removed by its author matches no row and is reported as NotFound.
    auto s = c.Prepare(
        "UPDATE levels SET approved = ?, deleted = ?, "
        "recommended_at = CASE WHEN ? = 1 AND ? = 0 THEN recommended_at ELSE NULL END WHERE id = ? AND removed = 0");
    s.Bind(approved ? 1 : 0).Bind(deleted ? 1 : 0).Bind(approved ? 1 : 0).Bind(deleted ? 1 : 0).Bind(id).Step();
    return s.Changes() > 0 ? Change::Done : Change::NotFound;
  });
}

Change SqliteLevelStore::Recommend(int id, int64_t nowMs) {
  return Write([&](Connection& c) {
    auto s = c.Prepare("UPDATE levels SET approved = 1, recommended_at = ? WHERE id = ? AND deleted = 0");
    s.Bind(nowMs).Bind(id).Step();
    // Recommending also approves. No changed row means the level is missing or deleted, and the
    // lookup tells the two apart.
    if (s.Changes() > 0) return Change::Done;
    return FindLevelIn(c, id) ? Change::Refused : Change::NotFound;
  });
}

bool SqliteLevelStore::FindLevelIn(Connection& c, int id) {
  auto s = c.Prepare("SELECT 1 FROM levels WHERE id = ?");
  s.Bind(id);
  return s.Step();
}

Change SqliteLevelStore::AddCount(int id, Count count) {
  const double m = meanWinRate_;
  return Write([&](Connection& c) {
    if (count == Count::Play || count == Count::Win) {
      // The right-hand sides see the counts before the update. With 2 wins in 4 plays and a mean
      // of 0.5, a play gives (2 + 2.5) / (4 + 6) = 0.45; a win after it gives (2 + 1 + 2.5) / (5 +
      // 5) = 0.55. A win also needs a play not yet matched by one, so wins never pass plays.
      const std::string sql =
          count == Count::Play
              ? "UPDATE levels SET challenge_count = challenge_count + 1, "
                "win_rate = (win_count + 5.0 * ?) / (challenge_count + 6.0) WHERE id = ? AND deleted = 0"
              : "UPDATE levels SET win_count = win_count + 1, "
                "win_rate = (win_count + 1 + 5.0 * ?) / (challenge_count + 5.0) "
                "WHERE id = ? AND deleted = 0 AND win_count < challenge_count";
      auto s = c.Prepare(sql);
      s.Bind(m).Bind(id).Step();
      if (s.Changes() > 0) return Change::Done;
    } else {
      auto s = c.Prepare(
          "UPDATE levels SET like_count = like_count + ?, feedback_count = feedback_count + 1 "
          "WHERE id = ? AND deleted = 0 RETURNING like_count, feedback_count");
      // Any count other than a like adds 0 likes but still one feedback, which lowers the share of
      // likes.
      s.Bind(count == Count::Like ? 1 : 0).Bind(id);
      if (s.Step()) {
        // The returned counts are readable only while the statement stands on its row, so the
        // score is worked out before stepping on. The loop then finishes this update before the
        // next one starts.
        const double score = WilsonLowerBound(s.Int(0), s.Int(1));
        while (s.Step()) {
        }
        c.Prepare("UPDATE levels SET like_score = ? WHERE id = ?").Bind(score).Bind(id).Step();
        return Change::Done;
      }
    }
    // Reached when no row was updated. If the level exists and is not deleted, the only cause left
    // is a win without an open play, which is Refused.
    auto s = c.Prepare("SELECT deleted FROM levels WHERE id = ?");
    s.Bind(id);
    if (!s.Step() || s.Int(0) != 0) return Change::NotFound;
    return Change::Refused;
  });
}

void SqliteLevelStore::FixWinRates() {
  Write([&](Connection& c) {
    // The mean leaves out deleted levels, but the new rate is written to all of them. Until this
    // runs, AddCount changes single levels against the mean kept in meanWinRate_.
    const double m = MeanWinRate(c);
    meanWinRate_ = m;
    c.Prepare("UPDATE levels SET win_rate = (win_count + 5.0 * ?) / (challenge_count + 5.0)").Bind(m).Step();
  });
}

void SqliteLevelStore::FixLikeRates() {
  Write([&](Connection& c) {
    // The scores are collected first because changing a table while a select walks it can make
    // rows turn up twice or not at all.
    std::vector<std::pair<int64_t, double>> scores;
    {
      auto s = c.Prepare("SELECT id, like_count, feedback_count FROM levels");
      while (s.Step()) scores.emplace_back(s.Int(0), WilsonLowerBound(s.Int(1), s.Int(2)));
    }
    for (const auto& [id, score] : scores)
      c.Prepare("UPDATE levels SET like_score = ? WHERE id = ?").Bind(score).Bind(id).Step();
  });
}

void SqliteLevelStore::CancelRecommend() {
  Write([](Connection& c) {
    c.Prepare("UPDATE levels SET recommended_at = NULL WHERE recommended_at IS NOT NULL").Step();
  });
}

}  // namespace server

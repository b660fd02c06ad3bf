/*
 * Keeps players, sessions and levels in PostgreSQL through libpqxx. Each store operation hands a
 * lambda to Run, which leases a pooled connection, repeats the lambda after failures that may
 * pass, and turns the remaining libpqxx errors into StoreError. Inside the lambda, Exec prepares
 * each statement once per connection; plain reads use a nontransaction, while grouped changes use
 * a work that must be committed. The constructor creates the schema and then loads the mean win
 * rate, which the scoring of new levels and counts depends on.
 */
#include "PgLevelStore.h"

#include <unordered_map>

#include <pqxx/pqxx>

#include "Schema.h"
#include "Scores.h"

namespace server {

namespace {

// The indices follow the column order of kLevelColumns, so a change to that list must be matched
// here.
LevelRecord ReadLevel(const pqxx::row& r) {
  LevelRecord l;
  l.id = r[0].as<int>();
  l.playerId = r[1].as<int64_t>();
  l.playerName = r[2].as<std::string>();
  l.content = r[3].as<std::string>();
  l.likeCount = r[4].as<int64_t>();
  l.feedbackCount = r[5].as<int64_t>();
  l.challengeCount = r[6].as<int64_t>();
  l.winCount = r[7].as<int64_t>();
  l.createdAtMs = r[8].as<int64_t>();
  l.approved = r[9].as<int>() != 0;
  l.deleted = r[10].as<int>() != 0;
  l.removed = r[11].as<int>() != 0;
  return l;
}

std::vector<LevelRecord> Levels(const pqxx::result& rows) {
  std::vector<LevelRecord> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(ReadLevel(r));
  return out;
}

// An array literal of whole numbers for a bound int[] parameter.
std::string IntArray(const std::vector<int>& ids) {
  // The ids 3 and 7 give "{3,7}". An empty list gives "{}", which equals no id, so the public
  // lists then exclude nothing.
  std::string s = "{";
  for (size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
  return s + "}";
}

// The trailing space matters, since callers append their WHERE clause directly.
const std::string kSelectLevels = std::string("SELECT ") + kLevelColumns + " FROM levels ";
// The excluded ids take $1, so the list queries number their own parameters from $2.
constexpr const char* kPublic = "WHERE approved = 1 AND deleted = 0 AND NOT (id = ANY($1::int[])) ";
constexpr int kSchemaLock = 0x636f7276;  // advisory lock key: one process creates the schema at a time
// Counts the first try too, so a call is repeated at most three times.
constexpr int kAttempts = 4;

}  // namespace

// A connection together with the names of the statements prepared on it. Prepared statements
// belong to one database session, so the map must live and die with the connection.
class PgLevelStore::Connection {
 public:
  explicit Connection(const std::string& uri) : conn(uri) {}

  // Each statement text is prepared once per connection and run by its name after that.
  template <typename Tx, typename... Args>
  pqxx::result Exec(Tx& tx, const std::string& sql, Args&&... args) {
    auto it = names_.find(sql);
    if (it == names_.end()) {
      // Entries are never erased, so the map's size gives a fresh name: s0, s1 and so on.
      std::string name = "s" + std::to_string(names_.size());
      // The name is recorded only after prepare succeeds, so a failed one is tried again next
      // time. PostgreSQL keeps prepared statements through a rollback, so the map stays right when
      // a transaction is abandoned.
      conn.prepare(name, sql);
      it = names_.emplace(sql, std::move(name)).first;
    }
    return tx.exec_prepared(it->second, std::forward<Args>(args)...);
  }

  pqxx::connection conn;

 private:
  std::unordered_map<std::string, std::string> names_;
};

// A pooled connection for the length of one call; a broken one is dropped instead of returned.
class PgLevelStore::Lease {
 public:
  explicit Lease(PgLevelStore& store) : store_(store) {
    std::unique_lock lock(store_.poolMutex_);
    // open_ counts idle and leased connections together. A caller waits only when nothing is idle
    // and the limit is reached.
    store_.poolFree_.wait(lock, [&] { return !store_.pool_.empty() || store_.open_ < store_.maxConnections_; });
    if (!store_.pool_.empty()) {
      c_ = std::move(store_.pool_.back());
      store_.pool_.pop_back();
      return;
    }
    // The slot is claimed before the lock is released, so other threads cannot pass the limit
    // while this one connects. Connecting happens outside the lock because it can be slow and
    // would stall every other lease.
    ++store_.open_;
    lock.unlock();
    try {
      c_ = std::make_unique<Connection>(store_.uri_);
    } catch (...) {
      // The destructor does not run when a constructor throws, so the claimed slot must be given
      // back here or the pool would shrink for good.
      Release(false);
      throw;
    }
  }
  ~Lease() { Release(c_ && c_->conn.is_open() && !broken_); }
  void MarkBroken() { broken_ = true; }
  Connection& operator*() { return *c_; }

 private:
  // A kept connection stays in open_; a dropped one frees its slot. Either way exactly one waiter
  // can go on, which is why one is notified.
  void Release(bool keep) {
    std::lock_guard lock(store_.poolMutex_);
    if (keep) {
      store_.pool_.push_back(std::move(c_));
    } else {
      c_.reset();
      --store_.open_;
    }
    store_.poolFree_.notify_one();
  }
  PgLevelStore& store_;
  std::unique_ptr<Connection> c_;
  bool broken_ = false;
};

// Runs fn on a leased connection and returns its result. Since fn may run several times, it must
// start its own transaction and change nothing outside the database. The order of the handlers
// matters: the specific errors derive from pqxx::failure and must be caught before it.
template <typename Fn>
auto PgLevelStore::Run(Fn&& fn) {
  for (int attempt = 1;; ++attempt) {
    try {
      // The lease lives inside the outer try, so it is returned or dropped before a handler runs,
      // and the next attempt leases afresh.
      Lease lease(*this);
      try {
        return fn(*lease);
      } catch (const pqxx::broken_connection&) {
        lease.MarkBroken();
        throw;
      }
    } catch (const pqxx::in_doubt_error& e) {
      // The commit may have taken effect, so this is not repeated: a second AddCount could count
      // the same play twice.
      throw StoreError(std::string("postgresql: commit in doubt: ") + e.what());
    } catch (const pqxx::broken_connection& e) {
      if (attempt >= kAttempts) throw StoreError(std::string("postgresql: ") + e.what());
    } catch (const pqxx::transaction_rollback& e) {  // serialization failures and deadlocks
      if (attempt >= kAttempts) throw StoreError(std::string("postgresql: ") + e.what());
    } catch (const pqxx::unique_violation& e) {  // two logins of one new device at once
      if (attempt >= kAttempts) throw StoreError(std::string("postgresql: ") + e.what());
    } catch (const pqxx::failure& e) {
      // Other database errors, such as a bad statement, would fail again and are reported at once.
      throw StoreError(std::string("postgresql: ") + e.what());
    } catch (const pqxx::usage_error& e) {
      // Usage and conversion errors do not derive from pqxx::failure, so they need handlers of
      // their own.
      throw StoreError(std::string("postgresql: ") + e.what());
    } catch (const pqxx::conversion_error& e) {
      throw StoreError(std::string("postgresql: ") + e.what());
    }
  }
}

// The limit is raised to at least 1; with 0 the first lease would wait forever.
PgLevelStore::PgLevelStore(const std::string& uri, int maxConnections)
    : uri_(uri), maxConnections_(maxConnections < 1 ? 1 : maxConnections) {
  Run([&](Connection& c) {
    pqxx::work w(c.conn);
    // The lock lasts until the transaction ends, so a second process starting at the same time
    // waits for the commit. The statements run at every start and must therefore accept a schema
    // that already exists.
    w.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
    for (const std::string& sql : SchemaStatements(kPgIdColumn)) w.exec(sql);
    w.commit();
  });
  // Must follow the schema, as it reads the levels table.
  FixMean();
}

// Defined here, where Connection is a complete type, because destroying the pool deletes
// connections.
PgLevelStore::~PgLevelStore() = default;

namespace {

// Total wins over total plays of the levels that are not deleted: 30 wins in 120 plays give 0.25.
// With no plays it returns 0.5, which also avoids a division by zero.
double MeanWinRate(PgLevelStore::Connection& c, pqxx::transaction_base& tx) {
  pqxx::result r = c.Exec(tx,
                          "SELECT COALESCE(SUM(win_count), 0), COALESCE(SUM(challenge_count), 0) FROM levels "
                          "WHERE deleted = 0");
  const int64_t plays = r[0][1].as<int64_t>();
  if (plays <= 0) return 0.5;
  return static_cast<double>(r[0][0].as<int64_t>()) / static_cast<double>(plays);
}

}  // namespace

// AddLevel and AddCount use this stored mean without updating it, so it stays as loaded until
// FixWinRates replaces it.
void PgLevelStore::FixMean() {
  meanWinRate_ = Run([&](Connection& c) {
    pqxx::nontransaction n(c.conn);
    return MeanWinRate(c, n);
  });
}

int64_t PgLevelStore::LoginPlayer(const std::string& deviceId, const std::string& socialId, int64_t nowMs) {
  return Run([&](Connection& c) -> int64_t {
    pqxx::work w(c.conn);
    if (!socialId.empty()) {
      // The social account goes first, so a known account gets its own player on a new device and
      // no device row is added.
      auto r = c.Exec(w, "SELECT id FROM players WHERE social_id = $1", socialId);
      if (!r.empty()) {
        w.commit();
        return r[0][0].as<int64_t>();
      }
    }
    // The update on conflict changes nothing, but it makes RETURNING yield the existing row's id;
    // DO NOTHING would return no row for a known device.
    auto r = c.Exec(w,
                    "INSERT INTO players (device_id, created_at) VALUES ($1, $2) "
                    "ON CONFLICT (device_id) DO UPDATE SET device_id = EXCLUDED.device_id RETURNING id",
                    deviceId, nowMs);
    const int64_t id = r[0][0].as<int64_t>();
    // The default name needs the generated id, so it takes a second statement: id 42 becomes
    // "Player 42". A name already set is kept.
    c.Exec(w, "UPDATE players SET name = 'Player ' || id WHERE id = $1 AND name = ''", id);
    // The IS NULL test keeps a binding that the player already has.
    if (!socialId.empty())
      c.Exec(w, "UPDATE players SET social_id = $1 WHERE id = $2 AND social_id IS NULL", socialId, id);
    w.commit();
    return id;
  });
}

std::string PgLevelStore::PlayerName(int64_t playerId) {
  return Run([&](Connection& c) {
    pqxx::nontransaction n(c.conn);
    auto r = c.Exec(n, "SELECT name FROM players WHERE id = $1", playerId);
    return r.empty() ? std::string() : r[0][0].as<std::string>();
  });
}

void PgLevelStore::CreateSession(const std::string& tokenHash, int64_t playerId, const std::string& secret,
                                 int64_t nowMs) {
  Run([&](Connection& c) {
    // Clearing and inserting share one transaction, so a failure leaves neither done.
    pqxx::work w(c.conn);
    // Sessions unused for their whole lifetime go with every new one.
    c.Exec(w, "DELETE FROM sessions WHERE last_used < $1", nowMs - kSessionLifetimeMs);
    c.Exec(w, "INSERT INTO sessions (token_hash, player_id, secret, last_used) VALUES ($1, $2, $3, $4)", tokenHash,
           playerId, secret, nowMs);
    w.commit();
  });
}

std::optional<Session> PgLevelStore::FindSession(const std::string& tokenHash, int64_t nowMs) {
  return Run([&](Connection& c) -> std::optional<Session> {
    // Without a transaction each statement takes effect by itself, so the update below needs no
    // commit.
    pqxx::nontransaction n(c.conn);
    auto r = c.Exec(n, "SELECT player_id, secret, last_used FROM sessions WHERE token_hash = $1", tokenHash);
    if (r.empty()) return std::nullopt;
    Session session{r[0][0].as<int64_t>(), r[0][1].as<std::string>()};
    const int64_t lastUsed = r[0][2].as<int64_t>();
    // Tested before the refresh, so an expired session cannot be revived. The limit agrees with
    // the clean-up in CreateSession: exactly 30 days unused is still live. As last_used may lag by
    // up to a minute, a session can expire that much early.
    if (nowMs - lastUsed > kSessionLifetimeMs) return std::nullopt;
    // The last use is written at most once a minute, so a burst of signed requests reads only.
    if (nowMs - lastUsed > 60000)
      c.Exec(n, "UPDATE sessions SET last_used = GREATEST(last_used, $1) WHERE token_hash = $2", nowMs, tokenHash);
    return session;
  });
}

int PgLevelStore::AddLevel(int64_t playerId, const std::string& playerName, const std::string& content, int64_t nowMs) {
  // A level needs a win rate from the start, because the Relax list sorts by it even before the
  // first play.
  const double rate = SmoothedWinRate(0, 0, meanWinRate_);
  return Run([&](Connection& c) {
    pqxx::work w(c.conn);
    auto r = c.Exec(w,
                    "INSERT INTO levels (player_id, player_name, content, created_at, win_rate) "
                    "VALUES ($1, $2, $3, $4, $5) RETURNING id",
                    playerId, playerName, content, nowMs, rate);
    w.commit();
    return r[0][0].as<int>();
  });
}

namespace {

// Whether the level is there and whose it is; locks its row for the rest of the transaction.
Change Owner(PgLevelStore::Connection& c, pqxx::work& w, int id, int64_t playerId, bool* removed = nullptr) {
  auto r = c.Exec(w, "SELECT player_id, removed FROM levels WHERE id = $1 FOR UPDATE", id);
  if (r.empty()) return Change::NotFound;
  if (removed) *removed = r[0][1].as<int>() != 0;
  // Done here means only that the player owns the level; the caller still has to make the change.
  return r[0][0].as<int64_t>() == playerId ? Change::Done : Change::NotAuthor;
}

}  // namespace

Change PgLevelStore::EditLevel(int id, int64_t playerId, const std::string& playerName, const std::string& content) {
  return Run([&](Connection& c) {
    pqxx::work w(c.conn);
    bool removed = false;
    Change owner = Owner(c, w, id, playerId, &removed);
    // Only the author gets Refused; another player gets NotAuthor, removed or not.
    if (owner == Change::Done && removed) owner = Change::Refused;
    // Clearing deleted lets an author bring a level rejected by a moderator back to review. The
    // counts and scores stay as they were.
    if (owner == Change::Done)
      c.Exec(w,
             "UPDATE levels SET content = $1, player_name = $2, approved = 0, deleted = 0, recommended_at = NULL "
             "WHERE id = $3",
             content, playerName, id);
    w.commit();
    return owner;
  });
}

Change PgLevelStore::RemoveLevel(int id, int64_t playerId) {
  return Run([&](Connection& c) {
    pqxx::work w(c.conn);
    Change owner = Owner(c, w, id, playerId);
    // The removed flag tells this apart from a moderator's rejection: EditLevel and Review both
    // leave such a level alone. Removing it again still returns Done.
    if (owner == Change::Done)
      c.Exec(w, "UPDATE levels SET deleted = 1, removed = 1, recommended_at = NULL WHERE id = $1", id);
    w.commit();
    return owner;
  });
}

std::optional<LevelRecord> PgLevelStore::FindLevel(int id) {
  return Run([&](Connection& c) -> std::optional<LevelRecord> {
    pqxx::nontransaction n(c.conn);
    // No filter on state, so unapproved and deleted levels are found too.
    auto r = c.Exec(n, kSelectLevels + "WHERE id = $1", id);
    if (r.empty()) return std::nullopt;
    return ReadLevel(r[0]);
  });
}

std::vector<LevelRecord> PgLevelStore::List(const ListQuery& q) {
  // The text is put together from fixed pieces and the values are bound, so each list type is one
  // prepared statement however the ids and limits vary. The id in the sort keys settles ties.
  std::string sql = kSelectLevels + kPublic;
  switch (q.type) {
    case LevelType::Recommend: sql += "AND recommended_at IS NOT NULL ORDER BY recommended_at DESC, id DESC"; break;
    case LevelType::LikeSort: sql += "ORDER BY like_score DESC, id DESC"; break;
    case LevelType::Relax: sql += "ORDER BY win_rate DESC, id DESC"; break;
    case LevelType::MostPlayed: sql += "ORDER BY challenge_count DESC, id DESC"; break;
    // Levels with too few plays are left out, as their win rate says little yet. This is the one
    // text with a $3.
    case LevelType::MostHard: sql += "AND challenge_count >= $3 ORDER BY win_rate ASC, id ASC"; break;
    case LevelType::Random: sql += "ORDER BY random()"; break;
    default: sql += "ORDER BY created_at DESC, id DESC"; break;
  }
  sql += " LIMIT $2";
  const std::string excludes = IntArray(q.excludes);
  return Run([&](Connection& c) {
    pqxx::nontransaction n(c.conn);
    // The number of bound values must match the text, so the third is passed for this type alone.
    if (q.type == LevelType::MostHard) return Levels(c.Exec(n, sql, excludes, q.limit, kHardMinPlays));
    return Levels(c.Exec(n, sql, excludes, q.limit));
  });
}

std::vector<LevelRecord> PgLevelStore::ListByAuthor(int64_t playerId, int limit) {
  return Run([&](Connection& c) {
    pqxx::nontransaction n(c.conn);
    // The author sees levels in every state, including unapproved and deleted ones.
    return Levels(
        c.Exec(n, kSelectLevels + "WHERE player_id = $1 ORDER BY created_at DESC, id DESC LIMIT $2", playerId, limit));
  });
}

std::vector<LevelRecord> PgLevelStore::ReviewList(int limit) {
  return Run([&](Connection& c) {
    pqxx::nontransaction n(c.conn);
    return Levels(c.Exec(
        n, kSelectLevels + "WHERE approved = 0 AND deleted = 0 ORDER BY created_at ASC, id ASC LIMIT $1", limit));
  });
}

Change PgLevelStore::Review(int id, bool approved, bool deleted) {
  return Run([&](Connection& c) {
    pqxx::work w(c.conn);
    // A recommendation survives only when the level ends approved and not deleted. A level removed
    // by its author matches no row and is reported as NotFound, like an unknown id.
    auto r = c.Exec(w,
                    "UPDATE levels SET approved = $1, deleted = $2, "
                    "recommended_at = CASE WHEN $1 = 1 AND $2 = 0 THEN recommended_at ELSE NULL END "
                    "WHERE id = $3 AND removed = 0",
                    approved ? 1 : 0, deleted ? 1 : 0, id);
    w.commit();
    return r.affected_rows() > 0 ? Change::Done : Change::NotFound;
  });
}

Change PgLevelStore::Recommend(int id, int64_t nowMs) {
  return Run([&](Connection& c) {
    pqxx::work w(c.conn);
    // Recommending again renews the time, which moves the level to the top of the Recommend list.
    auto r = c.Exec(w, "UPDATE levels SET approved = 1, recommended_at = $1 WHERE id = $2 AND deleted = 0", nowMs, id);
    Change result = Change::Done;
    // No updated row means either no such level or a deleted one; the second query tells them
    // apart.
    if (r.affected_rows() == 0)
      result = c.Exec(w, "SELECT 1 FROM levels WHERE id = $1", id).empty() ? Change::NotFound : Change::Refused;
    w.commit();
    return result;
  });
}

Change PgLevelStore::AddCount(int id, Count count) {
  const double m = meanWinRate_;
  return Run([&](Connection& c) {
    pqxx::work w(c.conn);
    bool done = false;
    if (count == Count::Play) {
      // The right-hand sides see the old row, so the new play is part of the 6.0: one play plus
      // five assumed plays at the mean. With mean 0.5, 4 wins and 10 plays, the rate becomes (4 +
      // 2.5) / 16 = 0.40625.
      done = c.Exec(w,
                    "UPDATE levels SET challenge_count = challenge_count + 1, "
                    "win_rate = (win_count + 5.0 * $1::float8) / (challenge_count + 6.0) WHERE id = $2 AND deleted = 0",
                    m, id)
                 .affected_rows() > 0;
    } else if (count == Count::Win) {
      // Here the win is added by hand and the plays stay: 4 wins in 10 plays become (5 + 2.5) / 15
      // = 0.5. The last condition keeps wins from exceeding plays.
      done = c.Exec(w,
                    "UPDATE levels SET win_count = win_count + 1, "
                    "win_rate = (win_count + 1 + 5.0 * $1::float8) / (challenge_count + 5.0) "
                    "WHERE id = $2 AND deleted = 0 AND win_count < challenge_count",
                    m, id)
                 .affected_rows() > 0;
    } else {
      // A dislike raises feedback_count alone. The update holds the row lock until the commit, so
      // the score written below matches the counts returned here.
      auto r = c.Exec(w,
                      "UPDATE levels SET like_count = like_count + $1, feedback_count = feedback_count + 1 "
                      "WHERE id = $2 AND deleted = 0 RETURNING like_count, feedback_count",
                      count == Count::Like ? 1 : 0, id);
      if (!r.empty()) {
        const double score = WilsonLowerBound(r[0][0].as<int64_t>(), r[0][1].as<int64_t>());
        c.Exec(w, "UPDATE levels SET like_score = $1 WHERE id = $2", score, id);
        done = true;
      }
    }
    Change result = Change::Done;
    if (!done) {
      auto r = c.Exec(w, "SELECT deleted FROM levels WHERE id = $1", id);
      // A level that is present and not deleted gets here when a win would exceed its plays, hence
      // Refused.
      result = r.empty() || r[0][0].as<int>() != 0 ? Change::NotFound : Change::Refused;
    }
    w.commit();
    return result;
  });
}

void PgLevelStore::FixWinRates() {
  // The shared mean is replaced only after Run returns, so a failed recalculation leaves the old
  // one in use.
  meanWinRate_ = Run([&](Connection& c) {
    pqxx::work w(c.conn);
    const double m = MeanWinRate(c, w);
    // The counts do not change here, so both terms are plain: 3 wins in 10 plays with mean 0.25
    // give 4.25 / 15, about 0.283. Deleted levels are rescored too, though the mean ignores them.
    c.Exec(w, "UPDATE levels SET win_rate = (win_count + 5.0 * $1::float8) / (challenge_count + 5.0)", m);
    w.commit();
    return m;
  });
}

void PgLevelStore::FixLikeRates() {
  Run([&](Connection& c) {
    pqxx::work w(c.conn);
    // Locking the rows keeps AddCount from changing a count between this read and the score
    // written from it.
    auto rows = c.Exec(w, "SELECT id, like_count, feedback_count FROM levels FOR UPDATE");
    for (const auto& r : rows)
      c.Exec(w, "UPDATE levels SET like_score = $1 WHERE id = $2",
             WilsonLowerBound(r[1].as<int64_t>(), r[2].as<int64_t>()), r[0].as<int64_t>());
    w.commit();
  });
}

void PgLevelStore::CancelRecommend() {
  Run([&](Connection& c) {
    pqxx::work w(c.conn);
    // Only the recommendation is cleared; the levels stay approved and in the other public lists.
    c.Exec(w, "UPDATE levels SET recommended_at = NULL WHERE recommended_at IS NOT NULL");
    w.commit();
  });
}

}  // namespace server

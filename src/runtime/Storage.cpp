#include "runtime/Storage.h"

#include <sqlite3.h>

#include <functional>
#include <system_error>

#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/StringMap.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

enum StmtId { kGet, kSet, kCopy, kDelete, kDeleteAll, kStmtCount };

const char* const kSql[kStmtCount] = {
    "SELECT value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "INSERT INTO prefs(key, value) SELECT ?2, value FROM prefs WHERE key = ?1 "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
};

// A value as last read or written; type is the SQLite type, 0 for a missing key.
struct Cached {
  int type = 0;
  int64_t integer = 0;
  std::string text;
};

struct State {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmts[kStmtCount] = {};
  fs::path file;
  bool inMemory = false;
  // Reads are served from here once a key has been read; writes go to the file first.
  StringMap<Cached> cache;
  // Writes refused in a row (a full disk refuses every one): only the first is logged.
  int failedWrites = 0;
};
State g;

enum class Failure { None, Unusable, CannotOpen };

struct OpenResult {
  Failure failure = Failure::None;
  std::string why;
};

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// `damaged`: the database is to be set aside as it is; closing it must neither checkpoint nor
// remove its WAL, which SQLite otherwise does even for a file that is no database.
void CloseHandles(bool damaged = false) {
  g.cache.clear();
  for (sqlite3_stmt*& stmt : g.stmts) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (g.db && damaged) sqlite3_db_config(g.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (g.db) sqlite3_close_v2(g.db);
  g.db = nullptr;
}

// Runs a statement that yields at most a line of text; returns the SQLite code of the failure.
int QueryText(sqlite3* db, const char* sql, std::string* text) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && text) {
    const unsigned char* value = sqlite3_column_text(stmt, 0);
    *text = value ? reinterpret_cast<const char*>(value) : "";
  }
  sqlite3_finalize(stmt);
  return (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
}

OpenResult Fail(int rc, const std::string& why) {
  Failure failure = IsCorruption(rc) ? Failure::Unusable : Failure::CannotOpen;
  CloseHandles(failure == Failure::Unusable);
  return {failure, why};
}

OpenResult TryOpen(const fs::path& file, bool inMemory) {
  CloseHandles();
  std::string name = inMemory ? ":memory:" : file.string();
  int rc = sqlite3_open_v2(name.c_str(), &g.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = g.db ? sqlite3_errmsg(g.db) : sqlite3_errstr(rc);
    return Fail(rc, why);
  }
  sqlite3_extended_result_codes(g.db, 1);
  // Another process on the same data folder holds the lock only for one statement.
  sqlite3_busy_timeout(g.db, 1000);

  std::string mode;
  if ((rc = QueryText(g.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return Fail(rc, sqlite3_errmsg(g.db));
  // With WAL, synchronous=NORMAL keeps every committed Set through a kill or crash of the
  // process (the WAL is written before the commit returns) and the file consistent through a
  // power cut, without an fsync on the main thread for each Set. Without WAL, only FULL is safe.
  bool wal = mode == "wal";
  if (!wal && !inMemory) LogWarn("storage: journal mode is '" + mode + "', not WAL; syncing every write");
  if ((rc = QueryText(g.db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK)
    return Fail(rc, sqlite3_errmsg(g.db));

  std::string check;
  if ((rc = QueryText(g.db, "PRAGMA quick_check", &check)) != SQLITE_OK) return Fail(rc, sqlite3_errmsg(g.db));
  if (check != "ok") return Fail(SQLITE_CORRUPT, "integrity check: " + check);

  if ((rc = QueryText(g.db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
                      nullptr)) != SQLITE_OK)
    return Fail(rc, sqlite3_errmsg(g.db));
  for (int i = 0; i < kStmtCount; ++i) {
    rc = sqlite3_prepare_v3(g.db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &g.stmts[i], nullptr);
    if (rc != SQLITE_OK) {
      // Our fixed statements only fail to compile against a prefs table of another shape.
      std::string why = sqlite3_errmsg(g.db);
      CloseHandles(true);
      return {Failure::Unusable, why};
    }
  }
  g.file = file;
  g.inMemory = inMemory;
  return {};
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

constexpr const char* kCompanions[] = {"-wal", "-shm"};

fs::path Companion(const fs::path& file, const char* suffix) { return file.string() + suffix; }
fs::path AsideName(const fs::path& file, int n) { return file.string() + ".corrupt-" + std::to_string(n); }
bool AnyAsideFile(const fs::path& aside) {
  return Exists(aside) || Exists(Companion(aside, "-wal")) || Exists(Companion(aside, "-shm"));
}

// The first FILE.corrupt-N of which neither the file nor a companion exists.
fs::path FreeAsideName(const fs::path& file) {
  int n = 1;
  while (AnyAsideFile(AsideName(file, n))) ++n;
  return AsideName(file, n);
}

// Moves a companion to `aside`'s, or removes it when it cannot be moved; false when it stays.
bool MoveCompanion(const fs::path& file, const fs::path& aside, const char* suffix) {
  fs::path from = Companion(file, suffix);
  if (!Exists(from)) return true;
  std::error_code ec;
  fs::rename(from, Companion(aside, suffix), ec);
  if (!ec) return true;
  LogError("storage: cannot move " + from.string() + " aside: " + ec.message());
  fs::remove(from, ec);
  return !Exists(from);
}

// Moves the file and then its WAL and shared-memory companions to FILE.corrupt-N(-wal, -shm).
// The database goes first: a kill before the companions follow leaves them with no database
// under the live name, and the next open moves them beside it (SetAsideOrphans). Moving the WAL
// first would instead leave the database without it, and the next start would take that older,
// possibly half-checkpointed file for the whole store.
bool SetAside(const fs::path& file, fs::path* aside) {
  *aside = FreeAsideName(file);
  std::error_code ec;
  fs::rename(file, *aside, ec);
  if (ec) {
    LogError("storage: cannot move " + file.string() + " aside: " + ec.message());
    return false;
  }
  // A companion that stays would meet the fresh store.
  bool moved = true;
  for (const char* suffix : kCompanions) moved = MoveCompanion(file, *aside, suffix) && moved;
  return moved;
}

// Companions without their database, left by a set-aside cut short (or by a database removed by
// hand), never meet a fresh store: they join the newest set-aside database, the one whose move
// was cut short, when it lacks them, or else go aside alone.
bool SetAsideOrphans(const fs::path& file) {
  if (Exists(file)) return true;
  fs::path newest;
  for (int n = 1; AnyAsideFile(AsideName(file, n)); ++n)
    if (Exists(AsideName(file, n))) newest = AsideName(file, n);
  // They travel together: to the newest only when it lacks every one of them.
  bool newestLacksThem = !newest.empty();
  for (const char* suffix : kCompanions)
    if (Exists(Companion(file, suffix)) && Exists(Companion(newest, suffix))) newestLacksThem = false;
  const fs::path to = newestLacksThem ? newest : FreeAsideName(file);
  bool moved = true;
  for (const char* suffix : kCompanions) {
    if (!Exists(Companion(file, suffix))) continue;
    LogError("storage: " + Companion(file, suffix).string() + " has no database; moving it to " +
             Companion(to, suffix).string());
    moved = MoveCompanion(file, to, suffix) && moved;
  }
  return moved;
}

bool OpenStore(fs::path file, bool setAsideFirst) {
  CloseHandles(setAsideFirst);
  if (file.has_parent_path()) Paths::CreatePrivateDirs(file.parent_path());

  OpenResult result;
  if (setAsideFirst) {
    result = {Failure::Unusable, "damaged while in use"};
  } else if (!SetAsideOrphans(file)) {
    result = {Failure::CannotOpen, "a journal without its database is in the way"};
  } else {
    result = TryOpen(file, false);
    if (result.failure == Failure::None) {
      LogInfo("storage: opened " + file.string());
      return true;
    }
  }
  if (result.failure == Failure::Unusable) {
    fs::path aside;
    if (SetAside(file, &aside)) {
      LogError("storage: " + file.string() + " is not a usable database (" + result.why + "); moved it to " +
               aside.string() + " and started a fresh store");
      result = TryOpen(file, false);
      if (result.failure == Failure::None) return true;
    }
  }
  LogError("storage: cannot open " + file.string() + " (" + result.why +
           "); settings are kept in memory for this run only");
  TryOpen(file, true);
  return false;
}

using Binder = std::function<void(sqlite3_stmt*)>;
using Reader = std::function<void(sqlite3_stmt*)>;

int Step(StmtId id, const std::string& key, const Binder& bind, const Reader& read) {
  sqlite3_stmt* stmt = g.stmts[id];
  if (!stmt) return SQLITE_MISUSE;
  if (id != kDeleteAll) sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (bind) bind(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    if (read) read(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

// One statement in autocommit mode: a write is committed when this returns true.
bool Run(StmtId id, const char* what, const std::string& key, const Binder& bind = {}, const Reader& read = {}) {
  Storage::EnsureOpen();
  const bool write = id != kGet;
  int rc = Step(id, key, bind, read);
  std::string why;
  if (rc != SQLITE_DONE) {
    why = g.db ? sqlite3_errmsg(g.db) : "not open";
    if (IsCorruption(rc) && !g.inMemory) {
      LogError(std::string("storage: ") + what + " '" + key + "' failed: " + why);
      OpenStore(g.file, true);
      rc = Step(id, key, bind, read);
      why = g.db ? sqlite3_errmsg(g.db) : "not open";
    }
  }
  if (rc == SQLITE_DONE) {
    if (write && g.failedWrites > 0) {
      LogInfo("storage: writing works again after " + std::to_string(g.failedWrites) + " refused write(s)");
      g.failedWrites = 0;
    }
    return true;
  }
  if (!write || g.failedWrites++ == 0)
    LogError(std::string("storage: ") + what + " '" + key + "' failed: " + why +
             (write ? "; further refused writes are not logged until one succeeds" : ""));
  return false;
}

// SQLite's name of a value type, as typeof() gives it; "" for a missing key.
const char* TypeWord(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_TEXT: return "text";
    case SQLITE_FLOAT: return "real";
    case SQLITE_BLOB: return "blob";
  }
  return "";
}

std::string TypeName(int type) { return std::string(type == SQLITE_INTEGER ? "an " : "a ") + TypeWord(type); }

}  // namespace

bool Storage::Open(const fs::path& file) { return OpenStore(file, false); }

void Storage::EnsureOpen() {
  if (!g.db) Open(Paths::DataDir() / "prefs.sqlite");
}

void Storage::Close() {
  CloseHandles();
  g.file.clear();
  g.inMemory = false;
  g.failedWrites = 0;
}

bool Storage::IsOpen() { return g.db != nullptr; }

bool Storage::OnDisk() { return g.db != nullptr && !g.inMemory; }

const fs::path& Storage::FilePath() { return g.file; }

namespace {
// The key's value, read from the file on first use.
const Cached& Lookup(const std::string& key) {
  if (auto it = g.cache.find(key); it != g.cache.end()) return it->second;
  Cached value;
  bool read = Run(kGet, "reading", key, {}, [&](sqlite3_stmt* stmt) {
    value.type = sqlite3_column_type(stmt, 0);
    if (value.type == SQLITE_INTEGER) {
      value.integer = sqlite3_column_int64(stmt, 0);
    } else if (value.type == SQLITE_TEXT) {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      value.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
  });
  if (!read) {
    static const Cached kMissing;
    return kMissing;  // not kept: the next read tries the file again
  }
  return g.cache.insert_or_assign(key, std::move(value)).first->second;
}

void Forget(const std::string& key) {
  if (auto it = g.cache.find(key); it != g.cache.end()) g.cache.erase(it);
}
}  // namespace

int64_t Storage::GetInt(const std::string& key, int64_t def) {
  const Cached& value = Lookup(key);
  if (value.type == SQLITE_INTEGER) return value.integer;
  if (value.type != 0)
    LogWarn("storage: key '" + key + "' holds " + TypeName(value.type) + ", not an integer; using the default");
  return def;
}

std::string Storage::GetString(const std::string& key, const std::string& def) {
  const Cached& value = Lookup(key);
  if (value.type == SQLITE_TEXT) return value.text;
  if (value.type != 0)
    LogWarn("storage: key '" + key + "' holds " + TypeName(value.type) + ", not a text; using the default");
  return def;
}

bool Storage::SetInt(const std::string& key, int64_t value) {
  bool ok = Run(kSet, "writing", key, [&](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 2, value); });
  if (ok)
    g.cache.insert_or_assign(key, Cached{SQLITE_INTEGER, value, {}});
  else
    Forget(key);
  return ok;
}

bool Storage::SetString(const std::string& key, const std::string& value) {
  bool ok = Run(kSet, "writing", key, [&](sqlite3_stmt* stmt) {
    sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  });
  if (ok)
    g.cache.insert_or_assign(key, Cached{SQLITE_TEXT, 0, value});
  else
    Forget(key);
  return ok;
}

bool Storage::HasKey(const std::string& key) { return Lookup(key).type != 0; }

std::string Storage::TypeOf(const std::string& key) { return TypeWord(Lookup(key).type); }

bool Storage::CopyKey(const std::string& from, const std::string& to) {
  bool ok = Run(kCopy, "copying", from, [&](sqlite3_stmt* stmt) {
    sqlite3_bind_text(stmt, 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
  });
  // Only texts and integers are kept in memory; the copy is read from the file when asked for.
  Forget(to);
  return ok;
}

bool Storage::DeleteKey(const std::string& key) {
  Forget(key);
  return Run(kDelete, "deleting", key);
}

bool Storage::DeleteAll() {
  g.cache.clear();
  return Run(kDeleteAll, "deleting all keys", "");
}

}  // namespace rt

#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace rt {

// Write-through key/value storage: the SQLite file DataDir()/prefs.sqlite with the table
// prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL). Every Set is committed before it returns.
// Integers are stored as SQLite integers, texts as texts. Values read once are kept in memory,
// so the file is not meant to be changed by another process while a store is open. Main thread only.
class Storage {
 public:
  // Opens or creates the store at `file` (its folder owner-only when made here). An unusable
  // file is moved aside with its -wal and -shm companions to `file`.corrupt-N(-wal, -shm), and
  // so are companions whose database is gone; then a fresh store is started. Returns false only
  // when nothing could be opened on disk; the store then lives in memory for this run.
  static bool Open(const std::filesystem::path& file);
  // Opens DataDir()/prefs.sqlite unless a store is open already. Every call below does this.
  static void EnsureOpen();
  static void Close();
  static bool IsOpen();
  // False while the store lives in memory: what is written now is gone when the game quits.
  static bool OnDisk();
  static const std::filesystem::path& FilePath();

  // A missing key, or one that holds the other type, gives the default (the latter logs).
  static int64_t GetInt(const std::string& key, int64_t def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");
  // Return false when the write could not be committed. The first of refused writes in a row is
  // logged, and the next success.
  static bool SetInt(const std::string& key, int64_t value);
  static bool SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  // The stored value's SQLite type: "integer", "text", "real" or "blob"; "" for a missing key.
  static std::string TypeOf(const std::string& key);
  // Copies the value under `from`, whatever its type, to `to` (replacing what `to` held). A
  // missing `from` copies nothing. Returns false when the write could not be committed (logged).
  static bool CopyKey(const std::string& from, const std::string& to);
  static bool DeleteKey(const std::string& key);
  static bool DeleteAll();
};

}  // namespace rt

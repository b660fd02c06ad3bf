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
  // Opens or creates the store at `file`. An unusable file is moved aside to
  // `file`.corrupt-N and a fresh store is started. Returns false only when nothing could be
  // opened on disk; the store then lives in memory for this run.
  static bool Open(const std::filesystem::path& file);
  // Opens DataDir()/prefs.sqlite unless a store is open already. Every call below does this.
  static void EnsureOpen();
  static void Close();
  static bool IsOpen();
  static std::filesystem::path FilePath();

  // A missing key, or one that holds the other type, gives the default (the latter logs).
  static int64_t GetInt(const std::string& key, int64_t def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");
  // Return false when the write could not be committed (logged).
  static bool SetInt(const std::string& key, int64_t value);
  static bool SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static bool DeleteKey(const std::string& key);
  static bool DeleteAll();
};

}  // namespace rt

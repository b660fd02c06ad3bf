/*
 * Runs the key-value store against real SQLite files: values and their types, defaults, deletion,
 * a killed process, damaged files and a full disk. The store is one per process, so a test has to
 * close the file that is open before it turns to another. What the store answers is checked
 * through its own calls and, where the stored type or bytes matter, through helpers that open a
 * connection of their own. Closing and reopening stands for a restart of the game, and a forked
 * child that kills itself stands for a crash. The last test covers the modes of the folders that
 * get created.
 */
#include "runtime/Storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <fstream>

#include "helpers/Files.h"
#include "helpers/FullDisk.h"
#include "helpers/TempDir.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace {

namespace fs = std::filesystem;

// typeof(value) for a key, read with a connection of its own; "" when absent.
std::string RawType(const fs::path& file, const std::string& key) {
  // Going past the store shows what is in the file, not what the store may remember or convert. A
  // failed open or prepare also gives the empty result, so a test comparing with a type name fails
  // in that case too.
  sqlite3* db = nullptr;
  std::string type;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      // The length -1 makes SQLite read the key up to its first NUL, and SQLITE_TRANSIENT makes it
      // take its own copy.
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // The statement has to be finalized before the close, because sqlite3_close refuses a
    // connection that still has one. Finalizing null does nothing, which covers a failed prepare.
    sqlite3_finalize(stmt);
  }
  // Runs after a failed open as well, since SQLite usually hands out a handle even then and it
  // must be released.
  sqlite3_close(db);
  return type;
}

// Runs SQL on the file with a connection of its own; false on any error.
bool RawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. The SQL runs
  // only if the open succeeded.
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The key's value as text (a blob's bytes), read with a connection of its own.
std::string RawText(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string text;
  // Opened for writing although it only reads: a database left by a killed process may need its
  // WAL recovered first, and that writes the shared-memory index.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // Taken with an explicit byte count, so a value with a NUL in it comes back whole. SQLite
      // turns a number into its text here, 2.5 into "2.5".
      if (sqlite3_step(stmt) == SQLITE_ROW)
        text.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return text;
}

// Keeps only the permission bits. A path that cannot be read gives 0, which fails a comparison
// with 0700 or 0755.
mode_t Mode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Opens a new store in a temporary folder for each test. Tests that need another file, or a closed
// one, close this store first.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    file = dir / "prefs.sqlite";
    ASSERT_TRUE(rt::Storage::Open(file));
  }
  // Also runs when the test has closed the store itself, so closing twice has to be harmless. The
  // folder is removed only after this, when the members are destroyed.
  void TearDown() override { rt::Storage::Close(); }

  TempDir dir;
  fs::path file;
};

TEST_F(StorageTest, ValuesRoundTripWithTheirSqliteTypeAndSurviveReopen) {
  using namespace std::string_literals;
  // Holds UTF-8 bytes, quotes, SQL text and a NUL in the middle. The s suffix keeps the part after
  // the NUL, which a plain literal would lose on conversion to a string.
  const std::string tricky = "caf\xC3\xA9 'quoted'; DROP TABLE prefs;--\0tail"s;
  // Too large for 32 bits, so a narrowing anywhere on the way would show.
  EXPECT_TRUE(rt::Storage::SetInt("coins", 1234567890123LL));
  EXPECT_TRUE(rt::Storage::SetInt("negative", -7));
  EXPECT_TRUE(rt::Storage::SetString("tarnwell_player_key", R"({"level":3})"));
  EXPECT_TRUE(rt::Storage::SetString("key with 'quote'", tricky));
  EXPECT_TRUE(rt::Storage::SetString("empty", ""));
  EXPECT_TRUE(rt::Storage::SetInt("changes type", 5));
  // The second write replaces both the value and its type, as the raw check at the end confirms.
  EXPECT_TRUE(rt::Storage::SetString("changes type", "five"));

  rt::Storage::Close();  // as a restart of the game
  ASSERT_TRUE(rt::Storage::Open(file));
  EXPECT_EQ(rt::Storage::GetInt("coins"), 1234567890123LL);
  EXPECT_EQ(rt::Storage::GetInt("negative"), -7);
  EXPECT_EQ(rt::Storage::GetString("tarnwell_player_key"), R"({"level":3})");
  EXPECT_EQ(rt::Storage::GetString("key with 'quote'"), tricky);
  EXPECT_TRUE(rt::Storage::HasKey("empty"));
  EXPECT_EQ(rt::Storage::GetString("empty", "default"), "");
  EXPECT_EQ(rt::Storage::GetString("changes type"), "five");

  EXPECT_EQ(RawType(file, "coins"), "integer");
  EXPECT_EQ(RawType(file, "negative"), "integer");
  EXPECT_EQ(RawType(file, "tarnwell_player_key"), "text");
  EXPECT_EQ(RawType(file, "changes type"), "text");
}

TEST_F(StorageTest, MissingKeysAndTheOtherTypeGiveTheDefault) {
  rt::Storage::SetInt("count", 3);
  rt::Storage::SetString("name", "12");
  EXPECT_EQ(rt::Storage::GetInt("absent", 42), 42);
  EXPECT_EQ(rt::Storage::GetString("absent", "none"), "none");
  EXPECT_EQ(rt::Storage::GetInt("name", -1), -1);  // a text is not read as a number
  // It holds in the other direction as well: an integer is not turned into text, and the caller's
  // default comes back.
  EXPECT_EQ(rt::Storage::GetString("count", "x"), "x");
  EXPECT_FALSE(rt::Storage::HasKey("absent"));
}

TEST_F(StorageTest, DeleteKeyAndDeleteAll) {
  rt::Storage::SetInt("a", 1);
  rt::Storage::SetString("b", "two");
  rt::Storage::SetInt("c", 3);
  EXPECT_TRUE(rt::Storage::DeleteKey("a"));
  // Deleting a key that does not exist succeeds. The result says that the delete worked, not that
  // something was removed.
  EXPECT_TRUE(rt::Storage::DeleteKey("never there"));
  EXPECT_FALSE(rt::Storage::HasKey("a"));
  EXPECT_TRUE(rt::Storage::HasKey("b"));
  EXPECT_TRUE(rt::Storage::DeleteAll());
  EXPECT_FALSE(rt::Storage::HasKey("b"));
  EXPECT_FALSE(rt::Storage::HasKey("c"));
  EXPECT_TRUE(rt::Storage::SetInt("c", 4));  // a key read as missing, then written
  EXPECT_EQ(rt::Storage::GetInt("c"), 4);
  // Reopening shows that the deletions and the last write reached the file and were not only
  // remembered in the process.
  rt::Storage::Close();
  ASSERT_TRUE(rt::Storage::Open(file));
  EXPECT_FALSE(rt::Storage::HasKey("b"));
  EXPECT_EQ(rt::Storage::GetInt("c"), 4);

  // Another store does not see the values read from this one.
  rt::Storage::Close();
  ASSERT_TRUE(rt::Storage::Open(dir / "other.sqlite"));
  EXPECT_FALSE(rt::Storage::HasKey("c"));
}

TEST_F(StorageTest, WriteSurvivesAProcessKilledRightAfterIt) {
  rt::Storage::SetInt("before", 1);
  // Closed before the fork, because an SQLite connection must not be carried into a child process.
  rt::Storage::Close();
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child writes and dies without closing anything.
    bool ok = rt::Storage::Open(file) && rt::Storage::SetInt("level", 17) && rt::Storage::SetString("record", "saved");
    // The codes 3 for a failed write and 4 for a kill that returned appear in the status printed
    // below. _exit also keeps the child from running the exit handlers it shares with the test
    // program.
    if (!ok) _exit(3);
    // SIGKILL cannot be caught, so no destructor, close or checkpoint runs after the last write.
    kill(getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  // Nothing was checkpointed: the writes are only in the write-ahead log.
  EXPECT_GT(fs::file_size(file.string() + "-wal"), 0u);

  ASSERT_TRUE(rt::Storage::Open(file));
  EXPECT_EQ(rt::Storage::GetInt("before"), 1);
  EXPECT_EQ(rt::Storage::GetInt("level"), 17);
  EXPECT_EQ(rt::Storage::GetString("record"), "saved");
}

TEST_F(StorageTest, UnusableFileIsMovedAsideAndAFreshStoreWorks) {
  rt::Storage::SetString("record", "old");
  // The close brings the WAL into the main file, so copying that one file gives a complete healthy
  // store.
  rt::Storage::Close();
  const fs::path healthy = dir / "healthy.sqlite";
  fs::copy_file(file, healthy);

  struct Case {
    const char* name;
    void (*damage)(const fs::path&);
  };
  const Case cases[] = {
      {"not a database at all",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(5000, '\x5a'); }},
      {"pages overwritten after a valid header",
       [](const fs::path& f) {
         // Opening for both in and out keeps the existing content; out alone would empty the file.
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         // The SQLite header takes the first 100 bytes. Writing from there leaves the file
         // recognisable as a database, so the damage only shows when its pages are read.
         io.seekp(100);
         io << std::string(4000, '\xff');
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // Each case starts from the healthy copy, laid over whatever the previous case left. The store
    // is closed at this point.
    fs::copy_file(healthy, file, fs::copy_options::overwrite_existing);
    c.damage(file);
    std::string damaged;
    {
      // Read before the store opens the file, to have the damaged bytes for the comparison with
      // the file set aside.
      std::ifstream in(file, std::ios::binary);
      damaged.assign(std::istreambuf_iterator<char>(in), {});
    }

    EXPECT_TRUE(rt::Storage::Open(file));
    EXPECT_EQ(rt::Storage::GetString("record", "default"), "default");
    // The number of the case is the value, so the second case cannot pass on what the first one
    // wrote.
    EXPECT_TRUE(rt::Storage::SetInt("fresh", n));
    rt::Storage::Close();
    ASSERT_TRUE(rt::Storage::Open(file));
    EXPECT_EQ(rt::Storage::GetInt("fresh"), n);
    rt::Storage::Close();

    // The bad file is kept, byte for byte, for whoever looks into it.
    fs::path aside = file.string() + ".corrupt-" + std::to_string(n);
    // The numbers go up: the first case leaves ".corrupt-1", and as that name is then taken, the
    // second leaves ".corrupt-2".
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
  }
}

// A store whose last write is only in its WAL, as a killed game leaves it: FILE, FILE-wal and
// FILE-shm, with "record" = "in the wal"; the header page is not in the WAL.
void LeaveAStoreWithItsWal(const fs::path& file) {
  ASSERT_TRUE(rt::Storage::Open(file));
  ASSERT_TRUE(rt::Storage::SetString("record", "in the file"));
  // The clean close puts "in the file" into the database itself. The child's later "in the wal"
  // then exists only in the log, so the value read back tells whether the log was used.
  rt::Storage::Close();
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child opens its own connection after the fork and is killed before it can close it,
    // which is what leaves the three files side by side.
    if (!rt::Storage::Open(file) || !rt::Storage::SetString("record", "in the wal")) _exit(3);
    kill(getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;
  for (const char* suffix : {"", "-wal", "-shm"}) ASSERT_TRUE(fs::exists(file.string() + suffix)) << suffix;
}

TEST_F(StorageTest, ACorruptStoreGoesAsideWithItsWalAndAnInterruptedSetAsideIsMended) {
  // The cases use stores of their own, and the process holds only one open at a time.
  rt::Storage::Close();
  struct Case {
    const char* name;
    // Changes the store left with its WAL; the WAL's bytes are taken after it.
    void (*before)(const fs::path& file);
  };
  const Case cases[] = {
      {"a database that is no database: all three go aside together",
       [](const fs::path& f) {
         // Overwrites the 100 header bytes in place and leaves the rest of the database and its
         // two companions as they were.
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         io << std::string(100, '\x5a');
       }},
      {"killed after the database went aside, before its companions",
       [](const fs::path& f) { fs::rename(f, f.string() + ".corrupt-1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so the numbering starts at 1 both times.
    TempDir here;
    const fs::path store = here / "prefs.sqlite";
    LeaveAStoreWithItsWal(store);
    c.before(store);
    const std::string wal = ReadFile(store.string() + "-wal");

    // In the first case this open has to move all three files. In the second the database already
    // bears the name ".corrupt-1", and only the two companions still have to follow it there.
    EXPECT_TRUE(rt::Storage::Open(store));
    EXPECT_FALSE(rt::Storage::HasKey("record")) << "no page of the old WAL reaches the fresh store";
    EXPECT_TRUE(rt::Storage::SetString("fresh", "yes"));
    rt::Storage::Close();

    const fs::path aside = here / "prefs.sqlite.corrupt-1";
    EXPECT_TRUE(ReadFile(aside.string() + "-wal") == wal) << "the WAL as it was";
    // The shared-memory index is SQLite's to rebuild; opening may have rewritten it.
    EXPECT_TRUE(fs::exists(aside.string() + "-shm"));
    // A second number would mean that the parts of one store had been split over two sets.
    EXPECT_FALSE(fs::exists(here / "prefs.sqlite.corrupt-2"));
    ASSERT_TRUE(rt::Storage::Open(store));
    EXPECT_EQ(rt::Storage::GetString("fresh"), "yes");
    // The reopened store is the fresh one, and the old value has not come back with it.
    EXPECT_FALSE(rt::Storage::HasKey("record"));
    rt::Storage::Close();
  }

  // The database of the cut-short set-aside reads whole again with its WAL.
  TempDir here;
  const fs::path store = here / "prefs.sqlite";
  LeaveAStoreWithItsWal(store);
  fs::rename(store, here / "prefs.sqlite.corrupt-1");
  ASSERT_TRUE(rt::Storage::Open(store));
  rt::Storage::Close();
  // SQLite finds a WAL by the database's name plus "-wal". Reading "in the wal" and not "in the
  // file" shows that the log was moved under the matching name.
  EXPECT_EQ(RawText(here / "prefs.sqlite.corrupt-1", "record"), "in the wal");
}

TEST_F(StorageTest, AWalWhoseDatabaseIsGoneGoesAsideAloneAndJoinsNoOtherSetAside) {
  rt::Storage::Close();
  const fs::path store = dir / "gone.sqlite";
  LeaveAStoreWithItsWal(store);
  // An earlier set-aside that already has its own WAL.
  fs::copy_file(store, dir / "gone.sqlite.corrupt-1");
  // Number 1 now has a database and a WAL but no shared-memory file, so it looks like a set whose
  // move was cut short. The log left behind must still not be added to it, as it would replace or
  // mix with that set's own.
  fs::copy_file(store.string() + "-wal", dir / "gone.sqlite.corrupt-1-wal");
  const std::string wal = ReadFile(store.string() + "-wal");
  fs::remove(store);

  ASSERT_TRUE(rt::Storage::Open(store));
  EXPECT_FALSE(rt::Storage::HasKey("record"));
  rt::Storage::Close();
  EXPECT_TRUE(ReadFile(dir / "gone.sqlite.corrupt-2-wal") == wal);
  EXPECT_TRUE(fs::exists(dir / "gone.sqlite.corrupt-2-shm"));
  EXPECT_FALSE(fs::exists(dir / "gone.sqlite.corrupt-1-shm")) << "the shared memory stays with its WAL";
  // There was no database to move, so number 2 consists of the companions alone.
  EXPECT_FALSE(fs::exists(dir / "gone.sqlite.corrupt-2"));
}

TEST_F(StorageTest, TypeOfAndCopyKeyKeepAValueOfAnyType) {
  // A blob is written by another hand before this store reads it.
  rt::Storage::Close();
  // Put in through raw SQL while the store is closed. The first byte is NUL, which shows up any
  // handling of the value as a C string.
  ASSERT_TRUE(RawExec(file, "INSERT INTO prefs VALUES('blob', x'00ff7b22')"));
  ASSERT_TRUE(rt::Storage::Open(file));
  rt::Storage::SetInt("integer", 42);
  rt::Storage::SetString("text", "{\"level\":3}");
  // Written beside the open store. The store has not used this key yet, so its first read has to
  // come from the file.
  ASSERT_TRUE(RawExec(file, "INSERT INTO prefs VALUES('real', 2.5)"));

  // Each key is named after its SQLite type, so the key doubles as the expected answer.
  for (const char* key : {"integer", "text", "blob", "real"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(rt::Storage::TypeOf(key), key);
    const std::string copy = std::string(key) + ".copy";
    // The target first holds a text, so the copy has to replace the type along with the value.
    ASSERT_TRUE(rt::Storage::SetString(copy, "replaced by the copy"));
    ASSERT_TRUE(rt::Storage::CopyKey(key, copy));
    EXPECT_EQ(rt::Storage::TypeOf(copy), key);
    EXPECT_EQ(RawType(file, copy), key);
    EXPECT_EQ(RawText(file, copy), RawText(file, key));
  }
  EXPECT_EQ(rt::Storage::GetInt("integer.copy"), 42);
  EXPECT_EQ(rt::Storage::GetString("text.copy"), "{\"level\":3}");
  // The length 4 is given because the value begins with NUL, where a plain literal would end.
  EXPECT_EQ(RawText(file, "blob.copy"), std::string("\x00\xff{\"", 4));

  EXPECT_EQ(rt::Storage::TypeOf("absent"), "");
  EXPECT_TRUE(rt::Storage::SetInt("target", 1));
  EXPECT_TRUE(rt::Storage::CopyKey("absent", "target"));
  EXPECT_EQ(rt::Storage::GetInt("target"), 1) << "copying nothing leaves the target as it was";
}

// A store on a disk that can be made to refuse writes. The log goes to a file, because the test
// reads from it how refusals are reported.
class FullDiskStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    rt::SetLogFile(log.string());
    ASSERT_TRUE(rt::Storage::Open(file));
  }
  void TearDown() override {
    rt::Storage::Close();
    // Detaches the log from the temporary folder, which is removed next, and comes after the close
    // so that anything logged there still goes to the file.
    rt::SetLogFile("/dev/null");
  }

  FullDisk disk;  // before the store opens, after it closes
  TempDir dir;
  // Built from dir, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  fs::path file = dir / "prefs.sqlite";
  fs::path log = dir / "corvale.log";
};

TEST_F(FullDiskStorageTest, RefusedWritesKeepTheStoredValuesAndWritingWorksAgainWhenThereIsRoom) {
  ASSERT_TRUE(rt::Storage::SetInt("coins", 1));
  ASSERT_TRUE(rt::Storage::SetString("record", "old"));

  disk.Fill(true);
  EXPECT_FALSE(rt::Storage::SetInt("coins", 2));
  EXPECT_FALSE(rt::Storage::SetString("record", std::string(20000, 'n')));  // needs new pages
  EXPECT_FALSE(rt::Storage::SetString("new key", "x"));
  EXPECT_FALSE(rt::Storage::CopyKey("record", "record.copy"));
  // A delete has to write too, so it is refused like the others and the key stays.
  EXPECT_FALSE(rt::Storage::DeleteKey("coins"));
  EXPECT_GT(disk.refused, 0) << "the writes reached the file";
  // The refused 2 must not linger in memory: a read gives the 1 that is really stored.
  EXPECT_EQ(rt::Storage::GetInt("coins"), 1);
  EXPECT_EQ(rt::Storage::GetString("record"), "old");
  EXPECT_FALSE(rt::Storage::HasKey("new key"));
  EXPECT_FALSE(rt::Storage::HasKey("record.copy"));
  const std::string logged = ReadFile(log);
  EXPECT_NE(logged.find("writing 'coins' failed: database or disk is full"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("'record' failed"), std::string::npos) << "one line for a run of refusals";

  disk.Fill(false);
  EXPECT_TRUE(rt::Storage::SetInt("coins", 3));
  // The five are the two writes to existing keys, the new key, the copy and the delete. The first
  // write that succeeds reports them.
  EXPECT_NE(ReadFile(log).find("writing works again after 5 refused write(s)"), std::string::npos) << ReadFile(log);
  rt::Storage::Close();
  ASSERT_TRUE(rt::Storage::Open(file));
  EXPECT_EQ(rt::Storage::GetInt("coins"), 3);
  EXPECT_EQ(rt::Storage::GetString("record"), "old");
  EXPECT_FALSE(rt::Storage::HasKey("new key"));
}

TEST(DataFolderTest, FoldersTheGameMakesAreOwnerOnlyAndFoldersGivenToItAreLeftAlone) {
  TempDir dir;
  // Under this mask a folder made in the ordinary way would get 0755, so finding 0700 shows that
  // the mode was set on purpose. The mask belongs to the whole process and is put back at the end.
  const mode_t oldMask = ::umask(022);
  fs::create_directories(dir / "shared");
  fs::permissions(dir / "shared", fs::perms(0755));

  rt::Paths::SetDataDir(dir / "home/.local/share/corvale");
  EXPECT_EQ(rt::Paths::DataDir(), dir / "home/.local/share/corvale");
  // Every level that had to be made is checked, not just the last.
  for (const char* made : {"home", "home/.local", "home/.local/share", "home/.local/share/corvale"})
    EXPECT_EQ(Mode(dir / made), 0700u) << made;
  EXPECT_EQ(Mode(rt::Paths::CacheDir()), 0700u);

  rt::Paths::SetDataDir(dir / "shared");
  // Called for its effect, with the result dropped: using a folder that already exists must leave
  // its 0755 alone.
  rt::Paths::DataDir();
  EXPECT_EQ(Mode(dir / "shared"), 0755u);

  rt::SetLogToStderr(false);
  // Opening a store makes its missing parent folder, and that one is owner-only even inside a
  // shared folder.
  ASSERT_TRUE(rt::Storage::Open(dir / "shared/store/prefs.sqlite"));
  rt::Storage::Close();
  EXPECT_EQ(Mode(dir / "shared/store"), 0700u);

  // The data folder is a process-wide setting, so it is cleared before the temporary folder it
  // names goes away.
  rt::Paths::SetDataDir({});
  ::umask(oldMask);
}

}  // namespace

#include "runtime/Storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "helpers/TempDir.h"
#include "runtime/Log.h"

namespace {

namespace fs = std::filesystem;

// typeof(value) for a key, read with a connection of its own; "" when absent.
std::string RawType(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string type;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return type;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    file = dir / "prefs.sqlite";
    ASSERT_TRUE(rt::Storage::Open(file));
  }
  void TearDown() override { rt::Storage::Close(); }

  TempDir dir;
  fs::path file;
};

TEST_F(StorageTest, ValuesRoundTripWithTheirSqliteTypeAndSurviveReopen) {
  using namespace std::string_literals;
  const std::string tricky = "caf\xC3\xA9 'quoted'; DROP TABLE prefs;--\0tail"s;
  EXPECT_TRUE(rt::Storage::SetInt("coins", 1234567890123LL));
  EXPECT_TRUE(rt::Storage::SetInt("negative", -7));
  EXPECT_TRUE(rt::Storage::SetString("tarnwell_player_key", R"({"level":3})"));
  EXPECT_TRUE(rt::Storage::SetString("key with 'quote'", tricky));
  EXPECT_TRUE(rt::Storage::SetString("empty", ""));
  EXPECT_TRUE(rt::Storage::SetInt("changes type", 5));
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
  EXPECT_EQ(rt::Storage::GetString("count", "x"), "x");
  EXPECT_FALSE(rt::Storage::HasKey("absent"));
}

TEST_F(StorageTest, DeleteKeyAndDeleteAll) {
  rt::Storage::SetInt("a", 1);
  rt::Storage::SetString("b", "two");
  rt::Storage::SetInt("c", 3);
  EXPECT_TRUE(rt::Storage::DeleteKey("a"));
  EXPECT_TRUE(rt::Storage::DeleteKey("never there"));
  EXPECT_FALSE(rt::Storage::HasKey("a"));
  EXPECT_TRUE(rt::Storage::HasKey("b"));
  EXPECT_TRUE(rt::Storage::DeleteAll());
  EXPECT_FALSE(rt::Storage::HasKey("b"));
  EXPECT_FALSE(rt::Storage::HasKey("c"));
  EXPECT_TRUE(rt::Storage::SetInt("c", 4));  // a key read as missing, then written
  EXPECT_EQ(rt::Storage::GetInt("c"), 4);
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
  rt::Storage::Close();
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child writes and dies without closing anything.
    bool ok = rt::Storage::Open(file) && rt::Storage::SetInt("level", 17) && rt::Storage::SetString("record", "saved");
    if (!ok) _exit(3);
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
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         io.seekp(100);
         io << std::string(4000, '\xff');
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    fs::copy_file(healthy, file, fs::copy_options::overwrite_existing);
    c.damage(file);
    std::string damaged;
    {
      std::ifstream in(file, std::ios::binary);
      damaged.assign(std::istreambuf_iterator<char>(in), {});
    }

    EXPECT_TRUE(rt::Storage::Open(file));
    EXPECT_EQ(rt::Storage::GetString("record", "default"), "default");
    EXPECT_TRUE(rt::Storage::SetInt("fresh", n));
    rt::Storage::Close();
    ASSERT_TRUE(rt::Storage::Open(file));
    EXPECT_EQ(rt::Storage::GetInt("fresh"), n);
    rt::Storage::Close();

    // The bad file is kept, byte for byte, for whoever looks into it.
    fs::path aside = file.string() + ".corrupt-" + std::to_string(n);
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
  }
}

}  // namespace

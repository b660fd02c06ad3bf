// The player record when storage is against it: values of another type, numbers out of range,
// and a disk that is full, on the real SQLite file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "helpers/FreshWorld.h"
#include "helpers/FullDisk.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Storage.h"
#include "services/TipsComponent.h"

namespace {

namespace fs = std::filesystem;

// The record's key in the store. Copies set aside add ".corrupt" or ".repaired" and the start-up
// time, then "-1", "-2" and so on when that name is already taken.
const std::string kKey = "tarnwell_player_key";
// Aside keys carry the headless wall clock at start-up.
const std::string kAt = ".1798000000000";

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs the player manager on a real store in a temporary directory. Restart ends one run of the
// game and begins the next on the same files, so what a test finds afterwards has been through
// storage.
class PlayerSavingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.Open()); }
  void TearDown() override { world.Close(); }
  void Restart() { ASSERT_TRUE(world.Restart()); }

  // Loading happens here and not in Restart, so a test can still change the disk or the store
  // between the two.
  PlayerMan& Man() {
    PlayerMan* pm = PlayerMan::Instance();
    pm->InitData();
    return *pm;
  }
  // Reads the stored text, not the manager's memory, and so shows what was really saved. An
  // unreadable record fails the test but returns a default one, so the caller can go on.
  static PlayerInfo StoredRecord() {
    auto parsed = PlayerInfo::FromJson(rt::Storage::GetString(kKey));
    EXPECT_TRUE(parsed.info);
    return parsed.info.value_or(PlayerInfo{});
  }
  // Writes through a connection of its own, as another version of the game or a damaged file.
  void RawExec(const std::string& sql) {
    // The store is closed first so that the raw connection works on the file alone, and is
    // reopened afterwards. The manager keeps its record in memory, so a test has to Restart to see
    // the change.
    rt::Storage::Close();
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_TRUE(rt::Storage::Open(dir / "prefs.sqlite"));
  }
  void AdvanceSeconds(double s) { rt::Engine::Get().Advance(s); }

  FullDisk disk;  // before the store opens, after it closes
  FreshWorld world;
  // Refers into world, so it must be declared after it.
  TempDir& dir = world.dir;
};

TEST_F(PlayerSavingTest, ARecordStoredAsAnotherTypeIsKeptAsideAndANewOneStarts) {
  struct Case {
    const char* type;
    const char* sql;
  };
  const Case cases[] = {
      {"integer", "INSERT OR REPLACE INTO prefs VALUES('tarnwell_player_key', 42)"},
      {"blob", "INSERT OR REPLACE INTO prefs VALUES('tarnwell_player_key', x'7b226c6576656c223a397d')"},
      {"real", "INSERT OR REPLACE INTO prefs VALUES('tarnwell_player_key', 9.5)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The former run is still alive at this point, so its quit inside Restart must not write over
    // the planted value.
    RawExec(c.sql);
    Restart();
    PlayerMan& pm = Man();
    EXPECT_EQ(pm.GetLevel(), 1);
    EXPECT_EQ(pm.GetDiamonds(), 0);
    EXPECT_EQ(rt::Storage::TypeOf(kKey), "text") << "the new record replaces it at once";
    EXPECT_EQ(StoredRecord().level, 1);
    // The headless clock gives the same start-up time on each Restart, so the names collide: the
    // first copy has no suffix, the second ends in "-1" and the third in "-2".
    const std::string aside = kKey + ".corrupt" + kAt + (n ? "-" + std::to_string(n) : "");
    EXPECT_EQ(rt::Storage::TypeOf(aside), c.type) << "kept as it was stored";
    EXPECT_NE(world.Log().find(std::string("the stored record is ") + c.type + " data, not a text"), std::string::npos);
    ++n;
  }
  // The first copy still holds its integer, so the later ones did not overwrite it.
  EXPECT_EQ(rt::Storage::GetInt(kKey + ".corrupt" + kAt), 42);
}

TEST_F(PlayerSavingTest, OutOfRangeNumbersAreRepairedOnLoadWithTheOriginalKept) {
  struct Case {
    const char* name;
    void (*spoil)(PlayerInfo&);
    void (*check)(PlayerMan&);
    const char* logged;
  };
  const Case cases[] = {
      {"level 0", [](PlayerInfo& p) { p.level = 0; }, [](PlayerMan& pm) { EXPECT_EQ(pm.GetLevel(), 1); },
       "level was below 1; set to 1"},
      {"a very negative level", [](PlayerInfo& p) { p.level = INT32_MIN; },
       [](PlayerMan& pm) { EXPECT_EQ(pm.GetLevel(), 1); }, "level was below 1"},
      {"negative diamonds", [](PlayerInfo& p) { p.diamonds = -30; },
       [](PlayerMan& pm) { EXPECT_EQ(pm.GetDiamonds(), 0); }, "diamonds was below 0; set to 0"},
      {"negative item count, others kept",
       [](PlayerInfo& p) {
         (*p.itemMap)[ItemType::HINT] = -2;
         (*p.itemMap)[ItemType::STEP_BACK] = 4;
       },
       [](PlayerMan& pm) {
         EXPECT_EQ(pm.GetItemCount(ItemType::HINT), 0);
         EXPECT_EQ(pm.GetItemCount(ItemType::STEP_BACK), 4);
         // A negative count repaired to 0 gives the player nothing to use.
         EXPECT_FALSE(pm.UseItem(ItemType::HINT));
       },
       "itemMap.HINT was below 0"},
      {"negative counters",
       [](PlayerInfo& p) {
         p.rewardedAdCount = -1;
         p.interstitialAdCount = -7;
         (*p.levelCountMap)[3] = -1;
         (*p.starCountMap)[2] = -3;
         p.starCount = -1;
       },
       [](PlayerMan& pm) {
         EXPECT_EQ(pm.player.rewardedAdCount, 0);
         EXPECT_EQ(pm.player.interstitialAdCount, 0);
         EXPECT_EQ(pm.player.levelCountMap->at(3), 0);
         EXPECT_EQ(pm.GetLevelStarCount(2), 0);
         EXPECT_EQ(pm.player.starCount, 0);
       },
       "levelCountMap.3 was below 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the copy left by the previous case. The start-up time is the same, so this case's
    // copy would otherwise get a "-1" and the lookup below would find the old text.
    ASSERT_TRUE(rt::Storage::DeleteAll());
    PlayerInfo spoilt = PlayerMan::CreateDefault();
    spoilt.diamonds = 25;
    c.spoil(spoilt);
    const std::string text = spoilt.ToJson();
    ASSERT_TRUE(rt::Storage::SetString(kKey, text));
    Restart();
    PlayerMan& pm = Man();
    c.check(pm);
    EXPECT_EQ(rt::Storage::GetString(kKey + ".repaired" + kAt), text);
    // Copied because pm belongs to the run that the next Restart ends.
    PlayerInfo repaired = pm.player;
    EXPECT_EQ(StoredRecord(), repaired) << "the repair is stored at once";
    EXPECT_NE(world.Log().find(c.logged), std::string::npos) << world.Log();
    Restart();
    EXPECT_EQ(Man().player, repaired);
    // A second repair in the next run would find the plain name taken and use "-1", so the absence
    // of that key shows that no repair took place.
    EXPECT_FALSE(rt::Storage::HasKey(kKey + ".repaired" + kAt + "-1")) << "a repaired record is not kept again";
  }
}

TEST_F(PlayerSavingTest, ALevelPastTheLastOneIsAFinishedGameAndStays) {
  PlayerInfo finished = PlayerMan::CreateDefault();
  // Only the lower bound of a level is repaired; a high one is a legitimate state and must not be
  // cut back.
  finished.level = 100000;
  const std::string text = finished.ToJson();
  ASSERT_TRUE(rt::Storage::SetString(kKey, text));
  Restart();
  EXPECT_EQ(Man().GetLevel(), 100000);
  EXPECT_EQ(rt::Storage::GetString(kKey), text) << "nothing to repair, nothing written";
  EXPECT_FALSE(rt::Storage::HasKey(kKey + ".repaired" + kAt));
}

TEST_F(PlayerSavingTest, AFullDiskKeepsTheRecordRetriesOnTheGameClockAndTellsThePlayerOncePerSpell) {
  LoadCanvasScene("Play");
  PlayerMan& pm = Man();
  pm.AddDiamonds(10);
  // The counter is static and may already hold tips from earlier tests, so the checks compare
  // against this starting value.
  const int pops = TipsComponent::popCount;

  disk.Fill(true);
  pm.AddDiamonds(5);
  EXPECT_TRUE(pm.HasUnsavedChanges());
  EXPECT_EQ(pm.GetDiamonds(), 15) << "the game goes on with the unsaved record";
  EXPECT_EQ(StoredRecord().diamonds, 10);
  EXPECT_EQ(TipsComponent::popCount, pops + 1);
  EXPECT_EQ(TipsComponent::lastTips, rt::Localization::Get("storage_failed_tips"));
  // Makes sure the player gets a real text and not the bare lookup key.
  EXPECT_NE(TipsComponent::lastTips, "storage_failed_tips");

  pm.SetLevel(3);
  pm.UseItem(ItemType::STEP_BACK);
  // Taken after the changes have had their own failed writes, so any further refusal must come
  // from the timer.
  const int refusedByChanges = disk.refused;
  // The half period keeps the end of the wait away from the moment a retry is due, so rounding of
  // the clock cannot decide the result.
  AdvanceSeconds(3.5 * PlayerMan::kRetrySeconds);
  EXPECT_GT(disk.refused, refusedByChanges) << "tried again on the timer";
  EXPECT_EQ(TipsComponent::popCount, pops + 1) << "told once while it lasts";
  EXPECT_EQ(Count(world.Log(), "the record is not saved (storage refused it)"), 1u);

  // Room again: the timer writes the record without any change to it.
  disk.Fill(false);
  AdvanceSeconds(PlayerMan::kRetrySeconds);
  EXPECT_FALSE(pm.HasUnsavedChanges());
  PlayerInfo stored = StoredRecord();
  EXPECT_EQ(stored.diamonds, 15);
  EXPECT_EQ(stored.level, 3);
  // A new player has 3, and the one used while the disk was full is included in the later save.
  EXPECT_EQ(stored.itemMap->at(ItemType::STEP_BACK), 2);
  EXPECT_NE(world.Log().find("storage takes the record again"), std::string::npos);
  const int refusedBefore = disk.refused;
  AdvanceSeconds(3 * PlayerMan::kRetrySeconds);
  EXPECT_EQ(disk.refused, refusedBefore) << "no timer left behind";

  // A new spell of failures is told again, and the next change after it ends saves everything.
  disk.Fill(true);
  pm.AddDiamonds(1);
  EXPECT_EQ(TipsComponent::popCount, pops + 2);
  disk.Fill(false);
  // A save writes the whole record, so this unrelated change also carries the refused diamond to
  // storage, without waiting for the timer.
  pm.SetRated();
  EXPECT_FALSE(pm.HasUnsavedChanges());
  EXPECT_EQ(StoredRecord().diamonds, 16);
  EXPECT_TRUE(StoredRecord().rated);
  Restart();
  EXPECT_EQ(Man().GetDiamonds(), 16);
}

TEST_F(PlayerSavingTest, QuittingWhileUnsavedMakesALastTry) {
  Man().AddDiamonds(10);
  disk.Fill(true);
  Man().AddDiamonds(7);
  disk.Fill(false);  // room came back before the next retry
  // No game time passes after the space returns, so only the attempt made while quitting can have
  // stored the 17.
  Restart();
  EXPECT_EQ(Man().GetDiamonds(), 17);
  EXPECT_NE(world.Log().find("the record was saved at quit"), std::string::npos);

  disk.Fill(true);
  Man().AddDiamonds(1);
  Restart();  // still full at quit: that much is lost, and said so
  // The space returns only after the quit, so the last try fails and the next run loads 17, not
  // 18.
  disk.Fill(false);
  EXPECT_EQ(Man().GetDiamonds(), 17);
  EXPECT_NE(world.Log().find("quitting with the record not saved"), std::string::npos);
}

TEST_F(PlayerSavingTest, AnUnreadableRecordIsNotReplacedBeforeItIsKeptAside) {
  // The closing brace is missing, so parsing yields no record at all and there is nothing to
  // repair in place.
  const std::string broken = R"({"level":40,"diamonds":9)";
  ASSERT_TRUE(rt::Storage::SetString(kKey, broken));
  Restart();
  // Filled after the restart but before Man() loads the record, so setting the broken text aside
  // is what fails first.
  disk.Fill(true);
  PlayerMan& pm = Man();
  EXPECT_TRUE(pm.HasUnsavedChanges());
  EXPECT_EQ(rt::Storage::GetString(kKey), broken);
  pm.AddDiamonds(3);
  EXPECT_EQ(rt::Storage::GetString(kKey), broken) << "never written over while it is not kept";

  disk.Fill(false);
  // The retry must first copy the broken text aside and then store the new record. That one
  // started at 0 and gained 3; the 9 in the broken text is not recovered.
  AdvanceSeconds(PlayerMan::kRetrySeconds);
  EXPECT_FALSE(pm.HasUnsavedChanges());
  EXPECT_EQ(rt::Storage::GetString(kKey + ".corrupt" + kAt), broken);
  EXPECT_EQ(StoredRecord().diamonds, 3);
}

TEST_F(PlayerSavingTest, AStoreOnlyInMemoryKeepsNothingAndThePlayerIsTold) {
  // A device already full at start-up cannot even create the store's files.
  rt::Storage::Close();
  disk.Fill(true);
  // A new file name is needed because SetUp has already created prefs.sqlite. Open reports
  // failure, yet the store goes on working in memory, which is why OnDisk is asked separately.
  EXPECT_FALSE(rt::Storage::Open(dir / "new.sqlite"));
  EXPECT_FALSE(rt::Storage::OnDisk());
  LoadCanvasScene("Play");
  const int pops = TipsComponent::popCount;
  PlayerMan& pm = Man();
  pm.AddDiamonds(5);
  // Writes into memory succeed, so the manager cannot judge by their result alone and has to treat
  // the record as unsaved while the store is not on disk.
  EXPECT_TRUE(pm.HasUnsavedChanges()) << "a write into memory is no save";
  EXPECT_EQ(TipsComponent::popCount, pops + 1);
  pm.AddDiamonds(5);
  AdvanceSeconds(2 * PlayerMan::kRetrySeconds);
  // Neither another change nor the retries in two periods may repeat the tip.
  EXPECT_EQ(TipsComponent::popCount, pops + 1);
  EXPECT_EQ(pm.GetDiamonds(), 10);
  disk.Fill(false);
}

}  // namespace

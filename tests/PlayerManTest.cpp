// PlayerMan on the real storage: loading, write-through, events, restarts and the token at rest.
#include "player/PlayerMan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "helpers/FreshWorld.h"
#include "player/TokenCipher.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"

namespace {

namespace fs = std::filesystem;

// A new player's stored text at the headless clock's start (createDt 1798000000000), written out
// by hand from the record's field table.
const char* const kNewPlayerText =
    R"({"level":1,"diamonds":0,"interstitialAdCount":0,"rewardedAdCount":0,"createDt":1798000000000,)"
    R"("currentKeyCount":0,"keyCollectedMap":null,"itemMap":{"HINT":1,"STEP_BACK":3},"randomSkinCount":0,)"
    R"("randomSkin2Count":0,"skinGuided":false,"lastWheelTime":0,)"
    R"("allSkinMap":{"SKIN":{"1":true},"EGG_SKIN":{"1":true},"WALL_SKIN":{"1":true}},"skinTimeMap":{},)"
    R"("currentSkinMap":{"SKIN":1,"EGG_SKIN":1,"WALL_SKIN":1},"levelCountMap":{},"starCountMap":{},)"
    R"("clickedSkin":false,"clickedEggSkin":false,"abTest":{},"rated":false,"playerName":null,)"
    R"("playerEmail":null,"playerId":0,"token":null,"fbId":null,"likedMap":{},"playedChallengeList":[],)"
    R"("clamedBindFBReward":false,"darkMode":false,"itemUseDict":{"HINT":{"1":true},"STEP_BACK":{}},)"
    R"("clickedBalloonSkin":false,"lastClaimDailyBonusId":0,"lastClaimDailyBonusTime":0,"levelStarMap":{},)"
    R"("energyCount":5,"unlimitedEnergyEndTime":1798030000000,"lastAddEnergyTime":0,"starCount":0,)"
    R"("trySkinDict":{},"skipLevels":[]})";

// Spelled out instead of taken from PlayerMan, so changing the key there fails these tests rather
// than quietly leaving existing records behind.
const std::string kKey = "tarnwell_player_key";

// One event as a listener saw it. The payload is kept as std::any because some events carry a
// DiamondsUpdate and others nothing, and storedAtDispatch shows whether the save came before the
// event.
struct Heard {
  std::string name;
  std::any data;
  std::string storedAtDispatch;
};

// Runs PlayerMan on real storage in a temporary directory. Restart stands for a new process over
// the same files: what was only in memory is lost, and the next Man() loads the record again.
// References and pointers to the earlier PlayerMan should not be used past it.
class PlayerManTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.Open()); }
  void TearDown() override { world.Close(); }
  void Restart() { ASSERT_TRUE(world.Restart()); }

  // Loads the record before handing out the singleton. Some tests call this several times in one
  // run and count on earlier changes still being there, so a repeated InitData must not lose them.
  PlayerMan& Man() {
    PlayerMan* pm = PlayerMan::Instance();
    pm->InitData();
    return *pm;
  }
  static std::string Stored() { return rt::Storage::GetString(kKey); }
  static PlayerInfo StoredRecord() {
    auto parsed = PlayerInfo::FromJson(Stored());
    // A text that does not parse fails the test but still yields a default record, so callers can
    // read fields without checking. The token in the result is as stored, normally sealed.
    EXPECT_TRUE(parsed.info) << Stored();
    return parsed.info.value_or(PlayerInfo{});
  }
  std::string LogText() const { return world.Log(); }

  // Records the three player events; each notes the stored text at the moment it arrives.
  std::vector<Heard>& Listen() {
    for (const char* name : {Constant::UpdateDiamonds, Constant::UpdateItem, Constant::UpdateSkin})
      TTEventDispatcher::Instance()->AddEventListener(
          name, TTListenerSelector(this, name, [this, name](const std::any& data) {
            heard.push_back({name, data, Stored()});
          }));
    return heard;
  }

  FreshWorld world;
  // Bound to a member of world, so it has to stay declared after it.
  TempDir& dir = world.dir;
  std::vector<Heard> heard;
};

TEST_F(PlayerManTest, AFirstRunIsANewPlayerWrittenAtTheFirstChange) {
  PlayerMan& pm = Man();
  EXPECT_EQ(pm.GetLevel(), 1);
  EXPECT_EQ(pm.GetDiamonds(), 0);
  EXPECT_EQ(pm.GetItemCount(ItemType::HINT), 1);
  EXPECT_EQ(pm.GetItemCount(ItemType::STEP_BACK), 3);
  for (ItemType kind : {ItemType::SKIN, ItemType::EGG_SKIN, ItemType::WALL_SKIN}) {
    EXPECT_TRUE(pm.HasSkin(1, kind));
    EXPECT_FALSE(pm.HasSkin(2, kind));
    EXPECT_EQ(pm.GetCurrentSkinId(kind), 1);
  }
  EXPECT_TRUE(pm.IsItemUse(ItemType::HINT, false, 1));
  // The second argument selects challenge levels, which keep their flags apart: level 1's hint is
  // marked as used for the normal level only.
  EXPECT_FALSE(pm.IsItemUse(ItemType::HINT, true, 1));
  EXPECT_FALSE(rt::Storage::HasKey(kKey)) << "nothing is written until the first change";

  pm.FlushToStorage();
  // Compared byte for byte, so field order and null fields count too. createDt and
  // unlimitedEnergyEndTime are fixed instants in the expected text, which holds only while the
  // clock still stands at its start.
  EXPECT_EQ(Stored(), kNewPlayerText);
}

TEST_F(PlayerManTest, EveryChangeIsStoredBeforeItReturns) {
  PlayerMan& pm = Man();
  // The rows run in order on the same player and some build on earlier ones: RemoveSkipLevel(2)
  // changes the record only because AddSkipLevel(2) came just before it. Keep such pairs together
  // when adding rows.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"SetLevel", [&] { pm.SetLevel(4); }},
      {"UpdateLevelCount", [&] { pm.UpdateLevelCount(4); }},
      {"AddSkipLevel", [&] { pm.AddSkipLevel(2); }},
      {"RemoveSkipLevel", [&] { pm.RemoveSkipLevel(2); }},
      {"AddDiamonds", [&] { pm.AddDiamonds(30, "pass", "", 0, false); }},
      {"UseItem", [&] { pm.UseItem(ItemType::STEP_BACK); }},
      {"AddItem", [&] { pm.AddItem(ItemType::REMEMBER, 2); }},
      {"SetItemUse", [&] { pm.SetItemUse(ItemType::STEP_BACK, true, 3, true); }},
      {"SetClaimedSkin", [&] { pm.SetClaimedSkin(5, ItemType::EGG_SKIN); }},
      {"SetCurrentSkinId", [&] { pm.SetCurrentSkinId(5, ItemType::EGG_SKIN, false); }},
      {"SetTrySkinId", [&] { pm.SetTrySkinId(6, ItemType::SKIN); }},
      {"SetGroup", [&] { pm.SetGroup(ABTestType::AdsInterval, "b"); }},
      {"UpdatePlayerName", [&] { pm.UpdatePlayerName("Ann", "ann@example.org", "fb-9", ""); }},
      {"ClaimBindFBReward", [&] { pm.ClaimBindFBReward(); }},
      {"SetPlayedChallenge", [&] { pm.SetPlayedChallenge(7001); }},
      {"AddInterstitialAdCount", [&] { pm.AddInterstitialAdCount(); }},
      {"AddRewardedAdCount", [&] { pm.AddRewardedAdCount(); }},
      {"SetRated", [&] { pm.SetRated(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const PlayerInfo before = pm.player;
    change();
    // Guards the table itself: a call that changed nothing would pass the storage comparison below
    // without proving a write.
    EXPECT_NE(pm.player, before) << "the change shows in the record";
    PlayerInfo stored = StoredRecord();
    stored.token = pm.player.token;  // stored sealed
    // Whole records are compared, so a field updated in memory but missing from the stored text
    // shows up whichever call caused it.
    EXPECT_EQ(stored, pm.player);
  }
}

TEST_F(PlayerManTest, RefusedOrRepeatedChangesWriteNothing) {
  PlayerMan& pm = Man();
  pm.SetLevel(7);
  pm.AddSkipLevel(3);
  pm.SetPlayedChallenge(9);
  pm.SetGroup(ABTestType::Ink, "c");
  // Spends hints until one is refused, so the count is 0 for the "UseItem at 0" row whatever a new
  // player starts with.
  while (pm.UseItem(ItemType::HINT)) {
  }
  const PlayerInfo before = pm.player;
  const std::vector<std::pair<const char*, std::function<void()>>> noops = {
      {"SetLevel lower", [&] { pm.SetLevel(5); }},
      {"SetLevel same", [&] { pm.SetLevel(7); }},
      {"AddSkipLevel again", [&] { pm.AddSkipLevel(3); }},
      {"SetPlayedChallenge again", [&] { pm.SetPlayedChallenge(9); }},
      {"SetGroup empty", [&] { pm.SetGroup(ABTestType::Ink, ""); }},
      {"UseItem at 0", [&] { EXPECT_FALSE(pm.UseItem(ItemType::HINT)); }},
      {"UseItem absent kind", [&] { EXPECT_FALSE(pm.UseItem(ItemType::MAGNET)); }},
      {"SetCurrentSkinId same", [&] { pm.SetCurrentSkinId(1, ItemType::SKIN, true); }},
  };
  // Registered after the preparation above, whose own changes may raise events.
  Listen();
  for (const auto& [name, noop] : noops) {
    SCOPED_TRACE(name);
    // Deleting the key makes any write visible. Comparing the text would miss a save that stores
    // the same record again.
    ASSERT_TRUE(rt::Storage::DeleteKey(kKey));
    noop();
    EXPECT_FALSE(rt::Storage::HasKey(kKey));
  }
  EXPECT_EQ(pm.player, before);
  EXPECT_EQ(pm.GetLevel(), 7);
  EXPECT_EQ(pm.GetRealGroup(ABTestType::Ink), "c");
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(heard.empty()) << heard.front().name;

  // Removing a level that is not in the list still rewrites the record.
  pm.RemoveSkipLevel(44);
  // The last row of the loop left the key deleted, so finding it here proves that this call wrote,
  // although the list did not change.
  EXPECT_TRUE(rt::Storage::HasKey(kKey));
}

TEST_F(PlayerManTest, DiamondsRaiseTheNewBalanceAndTheChangeAfterSaving) {
  PlayerMan& pm = Man();
  Listen();
  // Forgets sounds played earlier, so the count below covers this test's calls only.
  AudioPlayer::Instance()->ClearPlayed();

  pm.AddDiamonds(5, "pass", "", 0, true);
  pm.AddDiamonds(4, "reward_video_hint", "", 0, false);
  // Spending is never refused, even below 0: callers check first.
  pm.AddDiamonds(-12, "lack_diamonds", "skin", 1, true);
  pm.AddDiamonds(0);

  struct Want {
    int diamonds, delta;
  };
  // Running balance and change from 0: +5 gives 5, +4 gives 9, -12 gives -3. Adding 0 leaves -3
  // but still raises an event, so listeners have to cope with a delta of 0.
  const std::vector<Want> want = {{5, 5}, {9, 4}, {-3, -12}, {-3, 0}};
  ASSERT_EQ(heard.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(heard[i].name, "UpdateDiamonds");
    const auto* payload = std::any_cast<DiamondsUpdate>(&heard[i].data);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->diamonds, want[i].diamonds);
    EXPECT_EQ(payload->delta, want[i].delta);
    // The text captured inside the listener already holds the new balance, so a listener that
    // reads storage sees the same number as its payload.
    EXPECT_EQ(PlayerInfo::FromJson(heard[i].storedAtDispatch).info->diamonds, want[i].diamonds) << "saved first";
  }
  // Of the calls that ask for audio, +5 plays the sound and -12 does not; +4 is a gain but asks
  // for none.
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("add_diamonds"), 1) << "only a gain with audio plays";

  // The balance saturates instead of wrapping around.
  pm.AddDiamonds(INT_MAX);
  pm.AddDiamonds(INT_MAX);
  // The first INT_MAX brings -3 to INT_MAX - 3, and the second would overflow without the limit.
  EXPECT_EQ(pm.GetDiamonds(), INT_MAX);
  // INT_MAX plus INT_MIN is -1, so it takes the second call to reach the lower limit.
  pm.AddDiamonds(INT_MIN);
  pm.AddDiamonds(INT_MIN);
  EXPECT_EQ(pm.GetDiamonds(), INT_MIN);
}

TEST_F(PlayerManTest, ItemAndSkinEventsFollowTheirChanges) {
  PlayerMan& pm = Man();
  Listen();

  EXPECT_TRUE(pm.UseItem(ItemType::HINT));
  EXPECT_EQ(pm.GetItemCount(ItemType::HINT), 0);
  EXPECT_FALSE(pm.UseItem(ItemType::HINT));
  pm.AddItem(ItemType::REMEMBER, 4);  // a kind not yet held
  EXPECT_EQ(pm.GetItemCount(ItemType::REMEMBER), 4);
  EXPECT_EQ(StoredRecord().itemMap->at(ItemType::REMEMBER), 4);

  // The last argument decides whether UpdateSkin is raised: this call changes the skin silently.
  pm.SetCurrentSkinId(3, ItemType::SKIN, false);
  pm.SetCurrentSkinId(3, ItemType::SKIN, true);  // already selected
  pm.SetCurrentSkinId(2, ItemType::EGG_SKIN, true);
  EXPECT_EQ(pm.GetCurrentSkinId(ItemType::SKIN), 3);
  EXPECT_EQ(pm.GetCurrentSkinId(ItemType::EGG_SKIN), 2);

  std::vector<std::string> names;
  for (const Heard& h : heard) {
    names.push_back(h.name);
    EXPECT_FALSE(h.data.has_value()) << h.name << " carries no payload";
  }
  // The refused UseItem, the silent skin change and the repeated selection add nothing. That
  // leaves one event for the spent hint, one for the added item and one for the egg skin.
  EXPECT_EQ(names, (std::vector<std::string>{"UpdateItem", "UpdateItem", "UpdateSkin"}));
}

TEST_F(PlayerManTest, LookupsAnswerForKeysThatAreNotThere) {
  PlayerMan& pm = Man();
  EXPECT_EQ(pm.GetGroup(ABTestType::Level), "a");
  // GetGroup answers "a" for a test without a group, while GetRealGroup gives an empty string, so
  // only the latter tells "not assigned" from a real "a".
  EXPECT_EQ(pm.GetRealGroup(ABTestType::Level), "");
  pm.SetGroup(ABTestType::AdsInterval, "b");
  EXPECT_EQ(pm.GetGroup(ABTestType::AdsInterval), "b");
  EXPECT_EQ(pm.GetGroup(ABTestType::Ink), "a");

  EXPECT_EQ(pm.GetPlayerName(), "User_0");
  // Set directly in memory to see the fallback name follow the id; an empty name counts as no
  // name.
  pm.player.playerId = 2048;
  pm.UpdatePlayerName("", "", "", "");
  EXPECT_EQ(pm.GetPlayerName(), "User_2048");
  pm.UpdatePlayerName("Ann", "ann@example.org", "fb-1", "tok");
  EXPECT_EQ(pm.GetPlayerName(), "Ann");

  // A challenge level's flags live under id + 1000.
  pm.SetItemUse(ItemType::HINT, true, 12, true);
  EXPECT_TRUE(pm.IsItemUse(ItemType::HINT, true, 12));
  EXPECT_FALSE(pm.IsItemUse(ItemType::HINT, false, 12));
  // 12 + 1000 = 1012 is the key in storage, which keeps challenge level 12 from sharing a flag
  // with normal level 12.
  EXPECT_TRUE(StoredRecord().itemUseDict->at(ItemType::HINT).at(1012));
  // Kinds without level flags are left alone.
  pm.SetItemUse(ItemType::SKIN, false, 2, true);
  EXPECT_FALSE(pm.IsItemUse(ItemType::SKIN, false, 2));
  // The ignored call must not leave an empty entry for the kind behind either.
  EXPECT_FALSE(pm.player.itemUseDict->count(ItemType::SKIN));

  EXPECT_EQ(pm.GetTrySkinId(ItemType::EGG_SKIN), 0);
  EXPECT_EQ(pm.GetLevelStarCount(3), 0);
  pm.player.starCountMap->emplace(3, 2);
  EXPECT_EQ(pm.GetLevelStarCount(3), 2);

  pm.AddSkipLevel(6);
  pm.AddSkipLevel(6);
  // Adding the level twice keeps one entry, so the single removal below is enough to clear it.
  EXPECT_EQ(StoredRecord().skipLevels, std::vector<int32_t>{6});
  EXPECT_TRUE(pm.IsSkippedLevel(6));
  pm.RemoveSkipLevel(6);
  EXPECT_FALSE(pm.IsSkippedLevel(6));

  pm.SetPlayedChallenge(77);
  EXPECT_TRUE(pm.IsPlayedChallenge(77));
  EXPECT_FALSE(pm.IsPlayedChallenge(78));
}

TEST_F(PlayerManTest, TheRecordSurvivesARestart) {
  {
    // The block limits this reference to the first run; after Restart the manager is fetched anew.
    PlayerMan& pm = Man();
    pm.SetLevel(12);
    pm.AddDiamonds(250);
    pm.UpdateLevelCount(11);
    pm.UpdateLevelCount(11);
    pm.SetClaimedSkin(4, ItemType::SKIN);
    pm.SetCurrentSkinId(4, ItemType::SKIN, true);
    pm.SetItemUse(ItemType::STEP_BACK, false, 11, true);
    pm.SetGroup(ABTestType::Ink, "b");
    pm.AddSkipLevel(10);
    pm.SetPlayedChallenge(901);
    pm.UpdatePlayerName("Ann", "ann@example.org", "fb-1", "tok-abc");
  }
  // A copy, not a reference, because the record it is compared with is loaded into the manager
  // after the restart.
  const PlayerInfo before = PlayerMan::Instance()->player;
  const std::string storedBefore = Stored();

  Restart();
  rt::Engine::Get().Advance(5);  // a later clock must not touch a loaded record
  PlayerMan& pm = Man();
  EXPECT_EQ(pm.player, before);
  EXPECT_EQ(pm.GetLevel(), 12);
  EXPECT_EQ(pm.GetDiamonds(), 250);
  EXPECT_EQ(pm.player.levelCountMap->at(11), 2);
  EXPECT_EQ(pm.GetCurrentSkinId(ItemType::SKIN), 4);
  EXPECT_TRUE(pm.IsItemUse(ItemType::STEP_BACK, false, 11));
  EXPECT_EQ(pm.GetGroup(ABTestType::Ink), "b");
  EXPECT_EQ(pm.player.token, "tok-abc");
  EXPECT_EQ(Stored(), storedBefore) << "loading writes nothing";
  pm.FlushToStorage();
  // The text includes the sealed token, so saving an unchanged token has to reproduce the same
  // sealed text, not a different one each time.
  EXPECT_EQ(Stored(), storedBefore) << "an unchanged record is stored the same way";
}

TEST_F(PlayerManTest, AStoredRecordIsRepairedOnLoadAndWrittenAtTheNextChange) {
  struct Case {
    const char* text;
    int stepBacks;
    int diamonds;
  };
  // A missing entry and a stored 0 are different. Without STEP_BACK the first record gets the 3 a
  // new player has, while the explicit 0 in the second stays 0. A record without diamonds gets
  // 100, not the 0 of a new player.
  const std::vector<Case> cases = {
      {R"({"level":3,"diamonds":20,"itemMap":{"HINT":2},"itemUseDict":{"HINT":{}},"allSkinMap":{"SKIN":{"1":true}},"currentSkinMap":{"SKIN":1,"EGG_SKIN":1,"WALL_SKIN":1}})",
       3, 20},
      {R"({"level":3,"itemMap":{"HINT":2,"STEP_BACK":0},"itemUseDict":{"HINT":{}},"allSkinMap":{"SKIN":{"1":true}},"currentSkinMap":{"SKIN":1,"EGG_SKIN":1,"WALL_SKIN":1}})",
       0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Replaces whatever the previous case saved; the restart is what makes PlayerMan read it.
    ASSERT_TRUE(rt::Storage::SetString(kKey, c.text));
    Restart();
    PlayerMan& pm = Man();
    EXPECT_EQ(pm.GetLevel(), 3);
    EXPECT_EQ(pm.GetItemCount(ItemType::STEP_BACK), c.stepBacks);
    EXPECT_EQ(pm.GetDiamonds(), c.diamonds);
    EXPECT_EQ(Stored(), c.text) << "repair alone writes nothing";
    // Operations on maps an old record never had still work.
    pm.UpdateLevelCount(3);
    pm.SetTrySkinId(2, ItemType::SKIN);
    pm.SetPlayedChallenge(5);
    PlayerInfo stored = StoredRecord();
    EXPECT_EQ(stored.itemMap->at(ItemType::STEP_BACK), c.stepBacks);
    EXPECT_EQ(stored.levelCountMap->at(3), 1);
    EXPECT_EQ(stored.trySkinDict->at(ItemType::SKIN), 2);
    // The old texts have no skipLevels at all; once saved, the record holds an empty list.
    EXPECT_EQ(stored.skipLevels, std::vector<int32_t>{});
  }
}

TEST_F(PlayerManTest, AnUnreadableRecordIsKeptAsideAndANewOneStarts) {
  // Cut off before the closing brace, so the text as a whole does not parse and even its readable
  // level and diamonds are not used.
  const std::string broken = R"({"level":40,"diamonds":9)";
  ASSERT_TRUE(rt::Storage::SetString(kKey, broken));
  Restart();
  PlayerMan& pm = Man();
  EXPECT_EQ(pm.GetLevel(), 1);
  EXPECT_EQ(pm.GetDiamonds(), 0);
  // The suffix is the clock in milliseconds. Each restart begins at the same instant, which is how
  // the later part of this test runs into a name already taken.
  const std::string aside = kKey + ".corrupt.1798000000000";
  EXPECT_EQ(rt::Storage::GetString(aside), broken);
  // Unlike a first run, where nothing is written until a change, the unreadable text is replaced
  // during loading, once its copy exists.
  EXPECT_EQ(Stored(), kNewPlayerText) << "the new record replaces it at once";
  EXPECT_NE(LogText().find(aside), std::string::npos);

  // The next run reads the new record and keeps no second copy; a later unreadable text at the
  // same instant gets a key of its own.
  Restart();
  EXPECT_EQ(Man().GetDiamonds(), 0);
  EXPECT_FALSE(rt::Storage::HasKey(aside + "-1"));
  // This is valid JSON but not an object, and it is treated as unreadable just like the cut-off
  // text.
  ASSERT_TRUE(rt::Storage::SetString(kKey, "null"));
  Restart();
  Man();
  // The earlier copy must not be overwritten; the second one gets "-1" added to its name instead.
  EXPECT_EQ(rt::Storage::GetString(aside), broken);
  EXPECT_EQ(rt::Storage::GetString(aside + "-1"), "null");
}

TEST_F(PlayerManTest, ARecordWithValuesOfTheWrongKindKeepsWhatParsesAndTheOriginal) {
  const std::string text =
      R"({"level":"nine","diamonds":42,"itemMap":{"HINT":2,"STEP_BACK":"many"},"itemUseDict":{"HINT":{"3":true}},)"
      R"("allSkinMap":{"SKIN":{"1":true,"2":true}},"currentSkinMap":{"SKIN":2,"EGG_SKIN":1,"WALL_SKIN":1}})";
  ASSERT_TRUE(rt::Storage::SetString(kKey, text));
  Restart();
  PlayerMan& pm = Man();
  // Each bad value falls back on its own: level becomes 1 and STEP_BACK becomes 3 as for a new
  // player, while HINT in the same map keeps its 2.
  EXPECT_EQ(pm.GetLevel(), 1);
  EXPECT_EQ(pm.GetDiamonds(), 42);
  EXPECT_EQ(pm.GetItemCount(ItemType::HINT), 2);
  EXPECT_EQ(pm.GetItemCount(ItemType::STEP_BACK), 3);
  EXPECT_TRUE(pm.HasSkin(2, ItemType::SKIN));
  EXPECT_TRUE(pm.IsItemUse(ItemType::HINT, false, 3));
  // Kept under ".partial." rather than ".corrupt.", since most of the record was still used; the
  // copy preserves the values that were replaced.
  EXPECT_EQ(rt::Storage::GetString(kKey + ".partial.1798000000000"), text);
  EXPECT_EQ(StoredRecord().diamonds, 42);
  const std::string log = LogText();
  EXPECT_NE(log.find("level: expected a 32-bit integer, found string"), std::string::npos) << log;
  // Values inside a map are reported by their dotted path, so the log tells which entry was bad.
  EXPECT_NE(log.find("itemMap.STEP_BACK"), std::string::npos) << log;
}

// Adds a recognisable token that can be searched for in the stored text and the log, and a way to
// read the token as stored, without opening it.
class PlayerTokenTest : public PlayerManTest {
 protected:
  const std::string token = "EAAG-login-token-7f3a9c";
  std::string SealedInStore() { return StoredRecord().token.value_or(""); }
};

TEST_F(PlayerTokenTest, TheTokenIsSealedAtRestAndOpenedOnLoad) {
  Man().UpdatePlayerName("Ann", "ann@example.org", "fb-1", token);
  EXPECT_EQ(Stored().find(token), std::string::npos);
  EXPECT_TRUE(TokenCipher::IsSealed(SealedInStore()));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "token.key").c_str(), &st), 0);
  // The mask leaves out the file type bits. 0600 lets only the owner read and write the key that
  // opens the token.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Restart();
  EXPECT_EQ(Man().player.token, token);
  EXPECT_EQ(LogText().find(token), std::string::npos);
}

TEST_F(PlayerTokenTest, APlainStoredTokenIsAcceptedAndSealedAtTheNextChange) {
  PlayerInfo old = PlayerMan::CreateDefault();
  old.token = token;
  // ToJson writes the token as it is; sealing belongs to PlayerMan's saving. That makes this the
  // text of a record stored with a plain token.
  const std::string plainText = old.ToJson();
  ASSERT_TRUE(rt::Storage::SetString(kKey, plainText));
  Restart();
  PlayerMan& pm = Man();
  EXPECT_EQ(pm.player.token, token);
  EXPECT_EQ(Stored(), plainText) << "left as it is until something changes";

  pm.SetRated();
  // Any change rewrites the whole record, so even an unrelated one such as SetRated gets the token
  // sealed.
  EXPECT_EQ(Stored().find(token), std::string::npos);
  EXPECT_TRUE(TokenCipher::IsSealed(SealedInStore()));
  Restart();
  EXPECT_EQ(Man().player.token, token);
}

TEST_F(PlayerTokenTest, ATokenThatCannotBeOpenedIsDroppedAndTheRestKept) {
  Man().UpdatePlayerName("Ann", "ann@example.org", "fb-1", token);
  Man().AddDiamonds(70);
  const std::string sealed = SealedInStore();

  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases = {
      {"tampered ciphertext",
       [&] {
         std::string t = Stored();
         // Finding the earlier sealed text relies on the same token being stored in the same form
         // when it is set again. The position is 16 characters past the prefix, inside the sealed
         // part, so the token is still recognised as sealed but no longer opens.
         size_t at = t.find(sealed) + TokenCipher::kPrefix.size() + 16;
         // 'Q' becomes 'R' and any other character becomes 'Q', so the text always differs while
         // its length stays the same.
         t[at] = t[at] == 'Q' ? 'R' : 'Q';
         ASSERT_TRUE(rt::Storage::SetString(kKey, t));
       }},
      {"key file gone", [&] { fs::remove(dir / "token.key"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ended with the token dropped, so each case first stores it again.
    Man().UpdatePlayerName("Ann", "ann@example.org", "fb-1", token);
    c.spoil();
    Restart();
    PlayerMan& pm = Man();
    // The token comes back absent, not as an empty or still sealed string, and the rest of the
    // record loads normally.
    EXPECT_FALSE(pm.player.token);
    EXPECT_EQ(pm.GetPlayerName(), "Ann");
    EXPECT_EQ(pm.player.playerEmail, "ann@example.org");
    EXPECT_EQ(pm.GetDiamonds(), 70);
    pm.SetRated();
    EXPECT_FALSE(StoredRecord().token) << "dropped at the next change";
  }
  // Signing in again stores a token that opens, with a new key where the old one was lost.
  Man().UpdatePlayerName("Ann", "ann@example.org", "fb-1", token + "-2");
  Restart();
  EXPECT_EQ(Man().player.token, token + "-2");
  // The second token begins with the first, so this one search covers both.
  EXPECT_EQ(LogText().find(token), std::string::npos);
}

}  // namespace

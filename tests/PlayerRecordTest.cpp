// The player record's stored text, its repair, and the sealed login token.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "helpers/TempDir.h"
#include "player/PlayerInfo.h"
#include "player/PlayerMan.h"
#include "player/TokenCipher.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"

namespace {

namespace fs = std::filesystem;

// Each test runs between its own Engine::Create and Engine::Shutdown. Logging to stderr is turned
// off before the engine is created, so start-up is covered by that setting too.
class PlayerRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    rt::Engine::Create(rt::EngineOptions{});
  }
  void TearDown() override { rt::Engine::Shutdown(); }
};

// Builds the record for the round trip. A field that ToJson or FromJson dropped would come back
// with its construction default, so the values must differ from those defaults to make the loss
// visible: level 42 against 1, diamonds -7 against 100, energyCount 0 against -1. A field added to
// PlayerInfo needs such a value here as well.
PlayerInfo FilledRecord() {
  PlayerInfo p;
  p.level = 42;
  p.diamonds = -7;
  p.interstitialAdCount = 3;
  p.rewardedAdCount = 4;
  // Too large for 32 bits, so a time narrowed to an int anywhere on the way would not compare
  // equal.
  p.createDt = 1798000000123;
  p.currentKeyCount = 2;
  p.keyCollectedMap = PlayerInfo::IntBoolMap{{5, true}, {6, false}};
  // A count of 0 must survive as an entry of its own, and the type cast from 9 must come back as
  // the same enum value although it is written as a number.
  p.itemMap = {{ItemType::HINT, 0}, {ItemType::STEP_BACK, 12}, {static_cast<ItemType>(9), 1}};
  p.randomSkinCount = 1;
  p.randomSkin2Count = 2;
  p.skinGuided = true;
  p.lastWheelTime = 99;
  p.allSkinMap = {{ItemType::SKIN, {{1, true}, {4, true}}}, {ItemType::EGG_SKIN, {{1, true}, {2, false}}}};
  p.skinTimeMap = {{ItemType::SKIN, {{4, 1798000009999}}}};
  p.currentSkinMap = {{ItemType::SKIN, 4}, {ItemType::EGG_SKIN, 1}, {ItemType::WALL_SKIN, 1}};
  // The keys tell numeric order from text order: sorted as texts, "10" would come before "2".
  p.levelCountMap = PlayerInfo::IntIntMap{{-3, 1}, {2, 4}, {10, 7}};
  p.starCountMap = PlayerInfo::IntIntMap{{1, 3}};
  p.clickedSkin = true;
  p.clickedEggSkin = true;
  p.abTest = std::map<int, std::string>{{2, "b"}, {3, "c"}};
  p.rated = true;
  p.playerName = "Zoë \"the\" shepherd";
  p.playerEmail = "zoe@example.org";
  p.playerId = 314;
  p.token = "plain-token";
  p.fbId = "fb-1";
  p.likedMap = PlayerInfo::IntBoolMap{{77, true}};
  p.playedChallengeList = std::vector<int32_t>{501, 502};
  p.clamedBindFBReward = true;
  p.darkMode = true;
  p.itemUseDict = {{ItemType::HINT, {{1, true}, {1012, true}}}, {ItemType::STEP_BACK, {{3, false}}}};
  p.clickedBalloonSkin = true;
  p.lastClaimDailyBonusId = 6;
  p.lastClaimDailyBonusTime = 1798000000456;
  p.levelStarMap = PlayerInfo::IntIntMap{{8, 2}};
  p.energyCount = 0;
  p.unlimitedEnergyEndTime = -1;
  p.lastAddEnergyTime = 5;
  p.starCount = 11;
  p.trySkinDict = {{ItemType::SKIN, 6}};
  // Deliberately not ascending, so a list that got sorted on the way would fail the comparison.
  p.skipLevels = std::vector<int32_t>{9, 3};
  return p;
}

// The record is checked twice: by comparing the objects, and by writing the parsed one again and
// comparing the texts. The second check does not depend on the record's equality operator.
TEST_F(PlayerRecordTest, EveryFieldRoundTripsAndKeysHaveTheirStoredForm) {
  const PlayerInfo original = FilledRecord();
  const std::string text = original.ToJson();
  PlayerInfo::ParseResult back = PlayerInfo::FromJson(text);
  ASSERT_TRUE(back.info);
  // The streamed message is evaluated only when the expectation fails, and then the list has at
  // least one entry, so front() is not called on an empty list.
  EXPECT_TRUE(back.problems.empty()) << back.problems.front();
  EXPECT_FALSE(back.lossy);
  EXPECT_EQ(*back.info, original);
  EXPECT_EQ(back.info->ToJson(), text);

  // Int keys in numeric order as decimal texts; a number that is no member keeps its number.
  EXPECT_NE(text.find(R"("levelCountMap":{"-3":1,"2":4,"10":7})"), std::string::npos) << text;
  // The expected order of item keys is that of their texts, "9" before "HINT" before "STEP_BACK",
  // unlike the int keys above.
  EXPECT_NE(text.find(R"("itemMap":{"9":1,"HINT":0,"STEP_BACK":12})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("abTest":{"2":"b","3":"c"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("playerName":"Zoë \"the\" shepherd")"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST_F(PlayerRecordTest, FieldsMissingFromTheTextKeepTheConstructionDefaults) {
  PlayerInfo::ParseResult r = PlayerInfo::FromJson(R"({"level":3})");
  ASSERT_TRUE(r.info);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.info->level, 3);
  // This is the default of a bare PlayerInfo; a new player started through PlayerMan has 0
  // diamonds instead.
  EXPECT_EQ(r.info->diamonds, 100);
  EXPECT_EQ(r.info->energyCount, -1);
  EXPECT_EQ(r.info->createDt, 0);
  // A missing map stays unset and does not become an empty one. FixPlayer relies on telling the
  // two apart when it decides what to fill in.
  EXPECT_FALSE(r.info->itemMap);
  EXPECT_FALSE(r.info->playerName);
  EXPECT_FALSE(r.info->skipLevels);
}

TEST_F(PlayerRecordTest, TextsThatAreNoRecordGiveNothing) {
  // Besides broken JSON, the list has well-formed texts whose top value is not an object, and an
  // object followed by a stray brace. These give no record at all, while a bad field inside an
  // object gives a record plus problem lines.
  for (const char* text : {"", "not json", "{\"level\":1", "[]", "null", "42", "\"text\"", "{\"level\":1}}"})
    EXPECT_FALSE(PlayerInfo::FromJson(text).info) << text;
}

TEST_F(PlayerRecordTest, ValuesOfTheWrongKindKeepTheDefaultAndTheRestIsRead) {
  struct Case {
    const char* text;
    // Set when the text held something the record could not take over. It is separate from the
    // problem count: a null number adds a problem line without being lossy, and an unknown field
    // such as fromALaterVersion is both.
    bool lossy;
    size_t problems;
    std::function<void(const PlayerInfo&)> check;
  };
  const std::vector<Case> cases = {
      {R"({"level":"7","diamonds":42})", true, 1,
       [](const PlayerInfo& p) {
         // A number inside quotes is not converted, so level keeps its default of 1.
         EXPECT_EQ(p.level, 1);
         EXPECT_EQ(p.diamonds, 42);
       }},
      {R"({"level":3000000000,"createDt":3000000000})", true, 1,
       [](const PlayerInfo& p) {
         // 3000000000 is above the 32-bit maximum of 2147483647. The level is refused, neither
         // clamped nor wrapped, while the wider createDt takes the same number.
         EXPECT_EQ(p.level, 1);
         EXPECT_EQ(p.createDt, 3000000000);
       }},
      {R"({"level":5.0,"diamonds":2.5})", true, 1,
       [](const PlayerInfo& p) {
         // 5.0 has no fraction and is accepted as 5; 2.5 is refused, not rounded.
         EXPECT_EQ(p.level, 5);
         EXPECT_EQ(p.diamonds, 100);
       }},
      // A null where a number belongs carries nothing to lose.
      {R"({"level":null,"rated":null,"playerName":null})", false, 2,
       [](const PlayerInfo& p) { EXPECT_EQ(p.level, 1); }},
      {R"({"itemMap":{"HINT":"x","STEP_BACK":2,"BOGUS":1,"35.5":1}})", true, 3,
       [](const PlayerInfo& p) {
         // Three entries fail, one by its value and two by their keys, and each costs only itself:
         // STEP_BACK is kept.
         EXPECT_EQ(p.itemMap, (std::map<ItemType, int32_t>{{ItemType::STEP_BACK, 2}}));
       }},
      {R"({"levelCountMap":{"1":2,"x":3,"99999999999":1}})", true, 2,
       [](const PlayerInfo& p) {
         // The key 99999999999 does not fit an int, so its entry is dropped just like the one
         // under "x".
         EXPECT_EQ(p.levelCountMap, (PlayerInfo::IntIntMap{{1, 2}}));
       }},
      {R"({"skipLevels":[1,"a",3,null]})", true, 2,
       [](const PlayerInfo& p) {
         // Bad elements are left out without a gap, so 3 moves from index 2 to index 1.
         EXPECT_EQ(p.skipLevels, (std::vector<int32_t>{1, 3}));
       }},
      {R"({"itemUseDict":{"HINT":{"1":true},"STEP_BACK":null}})", false, 0,
       [](const PlayerInfo& p) {
         // A null inner map counts as an empty one: STEP_BACK keeps its entry and no problem is
         // reported.
         EXPECT_EQ(p.itemUseDict, (std::map<ItemType, PlayerInfo::IntBoolMap>{{ItemType::HINT, {{1, true}}},
                                                                              {ItemType::STEP_BACK, {}}}));
       }},
      {R"({"allSkinMap":[1,2],"rated":"yes","currentSkinMap":{"SKIN":2}})", true, 2,
       [](const PlayerInfo& p) {
         EXPECT_FALSE(p.allSkinMap);
         EXPECT_FALSE(p.rated);
         EXPECT_EQ(p.currentSkinMap->at(ItemType::SKIN), 2);
       }},
      {R"({"fromALaterVersion":{"a":1},"level":4})", true, 1, [](const PlayerInfo& p) { EXPECT_EQ(p.level, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlayerInfo::ParseResult r = PlayerInfo::FromJson(c.text);
    // The record is dereferenced below, so a missing one has to end the test here, with the
    // remaining cases not run.
    ASSERT_TRUE(r.info);
    EXPECT_EQ(r.lossy, c.lossy);
    EXPECT_EQ(r.problems.size(), c.problems);
    c.check(*r.info);
  }
}

TEST_F(PlayerRecordTest, ProblemLinesNameThePlaceNeverTheValue) {
  PlayerInfo::ParseResult r = PlayerInfo::FromJson(
      R"({"token":{"access":"tok-SECRET"},"playerEmail":["me@secret.org"],"level":"hidden-value"})");
  ASSERT_TRUE(r.info);
  ASSERT_EQ(r.problems.size(), 3u);
  // Each value has the wrong kind, and two are nested in an object or an array, so a message that
  // quoted the offending JSON would expose them. One line per field is expected, naming only where
  // it is.
  for (const std::string& line : r.problems) {
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret.org"), std::string::npos) << line;
    EXPECT_EQ(line.find("hidden-value"), std::string::npos) << line;
  }
  EXPECT_FALSE(r.info->token);
}

TEST_F(PlayerRecordTest, ANameWithBrokenUtf8IsStillWritten) {
  PlayerInfo p = PlayerMan::CreateDefault();
  // The bytes ff and fe never occur in valid UTF-8, and a strict JSON writer would throw on them.
  p.playerName = std::string("Ann\xff\xfe");
  std::string text;
  ASSERT_NO_THROW(text = p.ToJson());
  PlayerInfo::ParseResult back = PlayerInfo::FromJson(text);
  ASSERT_TRUE(back.info);
  // Only the intact start of the name is compared; what takes the place of the broken bytes is
  // left open.
  EXPECT_EQ(back.info->playerName->substr(0, 3), "Ann");
  EXPECT_EQ(back.info->level, p.level);
}

TEST_F(PlayerRecordTest, FixPlayerFillsWhatAStoredRecordMayLack) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const PlayerInfo&)> check;
  };
  const std::vector<Case> cases = {
      {"no STEP_BACK count gets 3, others kept",
       R"({"itemMap":{"HINT":4},"itemUseDict":{"HINT":{"7":true}},"allSkinMap":{},"currentSkinMap":{"SKIN":2,"EGG_SKIN":3,"WALL_SKIN":1}})",
       [](const PlayerInfo& p) {
         // The repair adds single missing entries: HINT keeps its 4 and STEP_BACK arrives with 3,
         // together with an empty use map.
         EXPECT_EQ(p.itemMap, (std::map<ItemType, int32_t>{{ItemType::HINT, 4}, {ItemType::STEP_BACK, 3}}));
         EXPECT_EQ(p.itemUseDict, (std::map<ItemType, PlayerInfo::IntBoolMap>{{ItemType::HINT, {{7, true}}},
                                                                              {ItemType::STEP_BACK, {}}}));
         EXPECT_EQ(p.currentSkinMap->at(ItemType::EGG_SKIN), 3);
       }},
      {"a STEP_BACK count of 0 stays 0",
       R"({"itemMap":{"STEP_BACK":0},"itemUseDict":{"STEP_BACK":{"2":true}},"allSkinMap":{},"currentSkinMap":{}})",
       [](const PlayerInfo& p) {
         // Zero means the player has used them up. The repair must test for a missing entry, not
         // for a zero count, or each load would hand out three more.
         EXPECT_EQ(p.itemMap->at(ItemType::STEP_BACK), 0);
         EXPECT_EQ(p.itemUseDict->at(ItemType::STEP_BACK), (PlayerInfo::IntBoolMap{{2, true}}));
       }},
      {"missing later maps and lists are created empty; present ones are kept",
       R"({"abTest":{"2":"c"},"skipLevels":[4]})",
       [](const PlayerInfo& p) {
         EXPECT_EQ(p.trySkinDict, (std::map<ItemType, int32_t>{}));
         EXPECT_EQ(p.starCountMap, PlayerInfo::IntIntMap{});
         EXPECT_EQ(p.abTest, (std::map<int, std::string>{{2, "c"}}));
         EXPECT_EQ(p.skipLevels, std::vector<int32_t>{4});
         // Maps no operation needs at load stay absent.
         EXPECT_FALSE(p.levelCountMap);
         EXPECT_FALSE(p.playedChallengeList);
         EXPECT_FALSE(p.keyCollectedMap);
       }},
      {"a damaged text that lost the core maps gets a new player's",
       R"({"itemMap":"x","allSkinMap":null,"currentSkinMap":{"SKIN":5}})",
       [](const PlayerInfo& p) {
         // Neither the text nor the null yields a map, so both are filled as for a new player. The
         // current skin map was readable, so it keeps SKIN 5 and gains just the two entries it
         // lacks.
         EXPECT_EQ(p.itemMap, (std::map<ItemType, int32_t>{{ItemType::HINT, 1}, {ItemType::STEP_BACK, 3}}));
         EXPECT_TRUE(p.itemUseDict->at(ItemType::HINT).at(1));
         EXPECT_TRUE(p.allSkinMap->at(ItemType::WALL_SKIN).at(1));
         EXPECT_EQ(p.currentSkinMap, (std::map<ItemType, int32_t>{
                                         {ItemType::SKIN, 5}, {ItemType::EGG_SKIN, 1}, {ItemType::WALL_SKIN, 1}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dereferenced without a check, so each text in the table must be a JSON object, whatever its
    // fields hold.
    PlayerInfo p = *PlayerInfo::FromJson(c.text).info;
    PlayerMan::FixPlayer(p);
    c.check(p);
    PlayerInfo again = p;
    PlayerMan::FixPlayer(again);
    EXPECT_EQ(again, p) << "a second repair changes nothing";
  }
}

// No engine is needed here. The key file does not exist when a test begins; the first Seal creates
// it.
class TokenCipherTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::SetLogToStderr(false); }
  TempDir dir;
  // Members are initialised in the order of declaration, so dir has to stand above this path.
  fs::path keyFile = dir / "token.key";
};

TEST_F(TokenCipherTest, SealsWithAPrivateKeyAndOpensAgainInALaterRun) {
  // The dash after the last escape also ends it; digits following directly would be read as part
  // of the hex number.
  const std::string token = "EAAB-secret-token-\xE4\xB8\xAD-0123456789";
  std::string sealed;
  {
    // This cipher is gone at the end of the block, so the later one can only get the key from the
    // file.
    TokenCipher cipher(keyFile);
    auto s = cipher.Seal(token);
    ASSERT_TRUE(s);
    sealed = *s;
    EXPECT_TRUE(TokenCipher::IsSealed(sealed));
    EXPECT_EQ(sealed.find("secret"), std::string::npos);
    EXPECT_NE(*cipher.Seal(token), sealed) << "each seal has a fresh nonce";
  }
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  TokenCipher later(keyFile);
  EXPECT_EQ(later.Open(sealed), token);
  // An empty token seals and opens as an empty string, which stays distinct from the missing value
  // of a failed open.
  EXPECT_EQ(later.Open(*later.Seal("")), "");
}

TEST_F(TokenCipherTest, TamperedOrForeignTextsDoNotOpen) {
  TokenCipher cipher(keyFile);
  const std::string sealed = *cipher.Seal("the-token");
  const size_t body = TokenCipher::kPrefix.size();

  std::vector<std::string> bad;
  for (size_t at : {body + 2, body + 20, sealed.size() - 6}) {  // nonce, ciphertext, tag
    std::string t = sealed;
    // The replacement is another valid base64 letter and always differs from the old one, so the
    // text still decodes and the authentication has to refuse it.
    t[at] = t[at] == 'A' ? 'B' : 'A';
    bad.push_back(t);
  }
  // Four characters are one whole base64 group, so the cut leaves the remaining groups intact and
  // shortens the tag.
  bad.push_back(sealed.substr(0, sealed.size() - 4));                 // cut short
  bad.push_back(std::string(TokenCipher::kPrefix) + "AAAA");          // too short for nonce and tag
  bad.push_back(std::string(TokenCipher::kPrefix) + "!!not base64");  // not base64
  bad.push_back(std::string(TokenCipher::kPrefix));
  bad.push_back("the-token");  // not sealed at all
  for (const std::string& t : bad) EXPECT_FALSE(cipher.Open(t)) << t;

  TokenCipher other(dir / "other.key");
  // Sealing gives this cipher a key of its own; otherwise the next open could fail merely for want
  // of a key.
  ASSERT_TRUE(other.Seal("x"));
  EXPECT_FALSE(other.Open(sealed)) << "another key does not open it";
  EXPECT_EQ(cipher.Open(sealed), "the-token");
}

TEST_F(TokenCipherTest, OpeningWithoutAKeyFileFailsAndMakesNoKey) {
  std::string sealed = *TokenCipher(keyFile).Seal("the-token");
  fs::remove(keyFile);
  // A new object is used so that no key loaded before the removal can be at work.
  TokenCipher cipher(keyFile);
  EXPECT_FALSE(cipher.Open(sealed));
  EXPECT_FALSE(fs::exists(keyFile));

  // A key file of the wrong size is no key either, and is not replaced.
  std::ofstream(keyFile) << "short";
  EXPECT_FALSE(TokenCipher(keyFile).Open(sealed));
  // Sealing fails as well: putting a new key in place of the damaged file would end the chance of
  // opening earlier tokens.
  EXPECT_FALSE(TokenCipher(keyFile).Seal("x"));
  EXPECT_EQ(fs::file_size(keyFile), 5u);
}

TEST_F(TokenCipherTest, AKeyFileOthersCouldReadIsNarrowedToTheUser) {
  std::string sealed = *TokenCipher(keyFile).Seal("the-token");
  fs::permissions(keyFile,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Opening alone must narrow the mode from 0644 to 0600, without a seal, and still succeed.
  EXPECT_EQ(TokenCipher(keyFile).Open(sealed), "the-token");
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace

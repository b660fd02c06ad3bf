// The UI toolbox: number formatting, the game clock, sprite lookup, device queries through the
// native bridge, digests and DoGC, on the headless runtime with real storage.
#include "services/Utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "config/ConfigTypes.h"
#include "helpers/FreshWorld.h"
#include "helpers/RecordingBridge.h"
#include "platform/NativeBridge.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Resources.h"
#include "runtime/Storage.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "services/AdsManager.h"
#include "services/TopUI.h"
#include "services/UnitHelper.h"

namespace {

// Exercises the Utils helpers and the services built on them, comparing results with fixed values
// or with the engine's own state. Each fixture test opens a fresh world and scripts the native
// side by filling the bridge's strs and ints before calling the helper that asks for them. Time
// passes through Engine::Advance, so delays and tweens are stepped and not waited for. Number
// formatting and digests need neither world nor bridge and run as plain tests.
class UtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.Open()); }
  void TearDown() override { world.Close(); }
  // Starts a new run on the same storage, which is how the device id test sees its value survive.
  void Restart() { ASSERT_TRUE(world.Restart()); }
  std::string LogText() const { return world.Log(); }

  FreshWorld world;
  // Belongs to the fixture and not to the world, so scripted answers and call counts carry on
  // across Restart.
  BoundBridge<RecordingBridge> native;
};

// Sets TZ for the scope and puts the old one back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* tz) {
    // The value is copied before setenv runs, since changing the environment may invalidate the
    // pointer from getenv.
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // Makes the C library read TZ again; the same call is needed after the old value is put back.
    tzset();
  }
  ~ScopedZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set, in which case the destructor removes the variable.
  std::optional<std::string> old_;
};

TEST(UnitHelperTest, CommaNumSeparatesSmallNumbersAndScalesLargeOnes) {
  struct Case {
    int64_t num;
    bool shortStr;
    const char* text;
  };
  // Short form scales from 10,000 and keeps up to two decimals without trailing zeros, so 10100
  // becomes 10.1K. Long form writes numbers in full below a million and then keeps four leading
  // digits: 12345678 becomes 12,340,000, shown as 12,340K. The negative rows are only separated by
  // commas, at sizes where a positive number would be scaled. INT64_MAX, about 9.22 x 10^18, reads
  // as 9.22 of unit AB (10^18) or 9,223 of unit AA (10^15).
  const Case cases[] = {
      {0, true, "0"},
      {999, true, "999"},
      {1000, true, "1,000"},
      {9999, true, "9,999"},
      {10000, true, "10K"},
      {10010, true, "10.01K"},
      {10100, true, "10.1K"},
      {999999, true, "999.99K"},
      {1500000, true, "1.5M"},
      {12345678, true, "12.34M"},  // 1234.5 hundredths: ties go to the even 1234
      {12355000, true, "12.36M"},  // 1235.5: up to the even 1236
      {98765, false, "98,765"},
      {999999, false, "999,999"},
      {1000000, false, "1,000K"},
      {1234567, false, "1,234K"},
      {12345678, false, "12,340K"},
      {123456789, false, "123,400K"},
      {1234567890, false, "1,234M"},
      {-12345, true, "-12,345"},
      {-1234567, false, "-1,234,567"},
      {INT64_MAX, true, "9.22AB"},
      {INT64_MAX, false, "9,223AA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + (c.shortStr ? " short" : " long"));
    EXPECT_EQ(UnitHelper::GetCommaNum(c.num, c.shortStr), c.text);
    // The overload for decimal text must agree with the numeric one in every case.
    EXPECT_EQ(UnitHelper::GetCommaNum(std::to_string(c.num), c.shortStr), c.text);
  }
  EXPECT_EQ(Utils::GetCommaNum(12345678, true), "12.34M");
  // Past 64 bits as text: 10^30 is 1 of unit 10 ("AF").
  EXPECT_EQ(UnitHelper::GetCommaNum("1" + std::string(30, '0'), true), "1AF");
  // Text that does not parse as a number comes back unchanged.
  EXPECT_EQ(UnitHelper::GetCommaNum("not a number", true), "not a number");
}

TEST(UnitHelperTest, UnitNamesRunFromKToTThenLetterPairs) {
  // From index 5 on, the name is index - 5 written in letters. 30 gives 25, the last pair starting
  // with A; 31 gives 26, the first starting with B. The 676 pairs end at 680 (675 = 25 * 26 + 25,
  // ZZ), and 681 moves on to three letters.
  const std::pair<int, const char*> cases[] = {{0, ""},   {1, "K"},   {2, "M"},   {3, "B"},    {4, "T"},    {5, "AA"},
                                               {6, "AB"}, {30, "AZ"}, {31, "BA"}, {680, "ZZ"}, {681, "AAA"}};
  for (auto [index, name] : cases) EXPECT_EQ(UnitHelper::GetUnitName(index), name) << index;
}

TEST_F(UtilsTest, GameClockCountsMillisecondsSince1970LocalTime) {
  using namespace std::chrono;
  // Fractions go to the nearest millisecond, also below zero: 1499 microseconds give 1, 1501 give
  // 2 and -600 give -1. The last stamp is a local time counted as it stands, with no zone applied.
  const std::pair<Utils::LocalTime, int64_t> stamps[] = {
      {Utils::startTime, 0},
      {Utils::startTime + microseconds(1499), 1},
      {Utils::startTime + microseconds(1501), 2},
      {Utils::startTime - microseconds(600), -1},
      {local_days{year{2026} / 12 / 24} + hours(18), 1798135200000},
  };
  for (auto [time, millis] : stamps) EXPECT_EQ(Utils::GetTotalMillionSeconds(time), millis);

  // The runtime's wall clock, shifted into the machine's zone.
  const std::pair<const char*, int64_t> zones[] = {{"UTC0", 0}, {"JST-9", 9 * 3600000}, {"NST3:30", -12600000}};
  // POSIX zone strings count hours west of UTC, so the signs look reversed: JST-9 is nine hours
  // ahead and adds 32,400,000 ms, while NST3:30 is behind and subtracts 12,600,000.
  for (auto [tz, offset] : zones) {
    SCOPED_TRACE(tz);
    ScopedZone zone(tz);
    rt::Engine& e = rt::Engine::Get();
    EXPECT_EQ(Utils::GetCurrentTime(), e.WallMillis() + offset);
    // Ad pacing and the player record keep their times on this clock.
    EXPECT_EQ(AdsManager::Now(), Utils::GetCurrentTime());
    EXPECT_EQ(PlayerMan::CreateDefault().createDt, Utils::GetCurrentTime());
    int64_t before = Utils::GetCurrentTime();
    e.Advance(2.5);
    // The game clock follows engine time to the millisecond: 2.5 s advanced is exactly 2500.
    EXPECT_EQ(Utils::GetCurrentTime() - before, 2500);
  }
}

TEST_F(UtilsTest, SpritesComeFromTheGameAtlasesByName) {
  // A short atlas name is completed with the "Corvale/" folder.
  const rt::Sprite* sheep = Utils::GetSpriteFrame("SkinsUI", "skin_3");
  ASSERT_NE(sheep, nullptr);
  EXPECT_EQ(sheep->atlas, "Corvale/SkinsUI");
  // With the last argument true the atlas name is taken as a full path. Both calls must return the
  // same sprite object, so pointers are compared.
  EXPECT_EQ(Utils::GetSpriteFrame("Corvale/SkinsUI", "skin_3", true), sheep);
  EXPECT_EQ(Utils::GetSpriteFrame("SkinsUI", "no_such_picture"), nullptr);

  rt::UIImage* image = rt::ui::Image(rt::ui::MakeCanvas("Canvas"), "img", "Corvale/SkinsUI", "skin_1", rt::ui::kCenter,
                                     {0, 0}, {100, 100});
  struct Case {
    ItemType type;
    const char* shows;  // name of the sprite afterwards
  };
  // All rows work on one image in this order, so a type that changes nothing would show the
  // picture of the row before it.
  const Case cases[] = {{ItemType::SKIN, "skin_2"},
                        {ItemType::EGG_SKIN, "wolf_skin_2"},
                        {ItemType::WALL_SKIN, "wolf_skin_2"},
                        {ItemType::DIAMOND, "wolf_skin_2"}};
  for (const Case& c : cases) {
    Utils::UpdateSkin(image, 2, c.type);
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->name, c.shows) << static_cast<int>(c.type);
  }
  // A missing picture leaves the image showing nothing.
  Utils::UpdateSkin(image, 999, ItemType::SKIN);
  EXPECT_EQ(image->sprite, nullptr);
}

TEST_F(UtilsTest, DeviceQueriesAskTheNativeSide) {
  native->strs["getVersion"] = "1.4.2";
  EXPECT_EQ(Utils::GetVersion(), "1.4.2");
  EXPECT_EQ(Utils::GetPlatform(), 3);
  // Only answers above zero mean yes. The -1 case rules out a plain test for non-zero.
  for (auto [answer, yes] : {std::pair{0, false}, {1, true}, {2, true}, {-1, false}}) {
    native->ints["isNotchScreen"] = answer;
    native->ints["isPad"] = answer;
    EXPECT_EQ(Utils::IsNotchScreen(), yes) << answer;
    EXPECT_EQ(Utils::IsPad(), yes) << answer;
  }
}

TEST_F(UtilsTest, TopBarsMoveDownOnANotchedScreen) {
  // The notch moves the bar down by 40, from 500 to 460; without one it stays where it was built.
  for (auto [notch, y] : {std::pair{0, 500.0f}, {1, 460.0f}}) {
    native->ints["isNotchScreen"] = notch;
    rt::Node* bar = rt::ui::Rect(rt::ui::MakeCanvas("Canvas"), "TopBar", rt::ui::kTop, {0, 500}, {720, 100});
    bar->AddComponent<TopUI>();
    // The component needs engine time to run before the position is read.
    rt::Engine::Get().Advance(0.1);
    EXPECT_EQ(bar->localPosition.y, y) << notch;
  }
}

TEST_F(UtilsTest, DeviceIdIsAskedOnceAndKeptInStorage) {
  native->strs["getDeviceId"] = "a1b2c3";
  EXPECT_EQ(Utils::GetDeviceId(), "a1b2c3");
  EXPECT_EQ(rt::Storage::GetString("deviceId"), "a1b2c3");
  // The first request is also logged, so the id can be found in the log text.
  EXPECT_NE(LogText().find("device id:a1b2c3"), std::string::npos);

  // The native side may answer differently later; the first id stays, across runs too.
  native->strs["getDeviceId"] = "other";
  EXPECT_EQ(Utils::GetDeviceId(), "a1b2c3");
  Restart();
  EXPECT_EQ(Utils::GetDeviceId(), "a1b2c3");
  // Still one native call, counted over both runs.
  EXPECT_EQ(native->Count("getDeviceId"), 1);

  // An id already in storage is used without asking.
  rt::Storage::SetString("deviceId", "stored-before");
  // Storage was changed in the middle of a run and the new value is returned, so the helper reads
  // storage again and does not keep its own copy.
  EXPECT_EQ(Utils::GetDeviceId(), "stored-before");
  EXPECT_EQ(native->Count("getDeviceId"), 1);
}

TEST(UtilsHashTest, DigestsAreLowerCaseHexOfTheUtf8Bytes) {
  EXPECT_EQ(Utils::MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  // The accented letter is spelled as its two UTF-8 bytes, so the expected digest does not depend
  // on the encoding of the source text.
  EXPECT_EQ(Utils::MD5Hash("Corvale \xc3\xa9"), "925b7d9c8b0ad54163b7c660c288efaf");
  EXPECT_EQ(Utils::GetSha1Signature("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Utils::GetSha1Signature("Corvale \xc3\xa9"), "b8b4443447dbf175d52c8eb5788299ed10cee12b");
}

TEST_F(UtilsTest, DoGCKillsRunningTweensOnlyWhenAsked) {
  for (bool clearTween : {false, true}) {
    SCOPED_TRACE(clearTween);
    float value = 0;
    bool completed = false;
    rt::DoValue(
        0, 10, 1.0, [&](float v) { value = v; }, nullptr)
        ->OnComplete([&] { completed = true; });
    rt::Engine& e = rt::Engine::Get();
    // Stops halfway through the one-second tween, so that it is still running when DoGC is called.
    e.Advance(0.5);
    Utils::DoGC(clearTween);
    // Read after DoGC and compared at the end: a killed tween must stay at this value and not jump
    // to 10.
    float atGC = value;
    // Takes the total to 1.5 s, past the tween's end. Its callbacks refer to locals of this round,
    // so it must have finished or been killed before the round ends.
    e.Advance(1.0);
    EXPECT_EQ(completed, !clearTween);
    EXPECT_EQ(value, clearTween ? atGC : 10.0f);
  }
}

}  // namespace

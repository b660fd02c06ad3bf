// JSON from outside that the library refuses (a number too large for a double) or that has a
// field of the wrong type: every reader turns it down with a clear line, none throws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigMan.h"
#include "flow/ServerLevelConfig.h"
#include "helpers/EnvGuard.h"
#include "helpers/FreshWorld.h"
#include "helpers/MemoryTables.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "platform/DesktopNotifications.h"
#include "player/PlayerInfo.h"
#include "runtime/Json.h"
#include "runtime/Localization.h"
#include "runtime/Paths.h"
#include "runtime/Resources.h"
#include "runtime/Storage.h"
#include "services/CrossPromoManager.h"
#include "services/NativeCallBack.h"

namespace {

// Both tests walk a table of bad texts, the first through rt::TryParseJson alone, the second
// through the game's own readers. The first compares the start of the error message with the path
// of the offending value. The second wraps each reader in a lambda that answers yes or no, so
// tables, player records, server content and files on disk can share one loop and one check of the
// log. Those lambdas run in table order against one open FreshWorld, so what a row writes to disk,
// storage or the log is still there for later rows.
TEST(HardeningJson, TheSharedParserNamesTheFieldAndNeverTheText) {
  struct Case {
    const char* text;
    const char* error;  // empty: parses
  };
  // An expected path joins object keys with dots and puts array positions in brackets, counted
  // from 0. In the fourth row 1E400 is element 1 of the list that is element 2 of a.b, which gives
  // a.b[2][1]. A number that is itself the whole document has no path and is called "the text".
  // The last row is the largest finite double, so it must still parse, while 2e308 just above it
  // must not.
  const Case cases[] = {
      {"1e999", "the text: a number too large for a double"},
      {R"([{"width": 1e999}])", "[0].width: a number too large for a double"},
      {R"([{"id": 1, "bricks": [{"x": 1}, {"x": -1e999}]}])", "[0].bricks[1].x: a number too large for a double"},
      {R"({"a": {"b": [1, 2, [3, 1E400]]}})", "a.b[2][1]: a number too large for a double"},
      {R"({"a": 1, "b": 2e308})", "b: a number too large for a double"},
      {R"({"token": "s3cr3t)", "not valid JSON: "},
      {R"({"width": 24})", ""},
      {"1.7976931348623157e308", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<nlohmann::json> parsed;
    ASSERT_NO_THROW(parsed = rt::TryParseJson(c.text, &error));
    if (!*c.error) {
      EXPECT_TRUE(parsed);
      continue;
    }
    EXPECT_FALSE(parsed);
    // Finding the text at position 0 makes this a starts-with check. The row for malformed JSON
    // needs that, since it gives only the prefix and leaves the detail after it open.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // Matters for the unterminated token row: the JSON library's own syntax error quotes the last
    // text it read, which here would put the token into a log.
    EXPECT_EQ(error.find("s3cr3t"), std::string::npos) << error;
  }
}

// Each kind of outside JSON the game reads, fed a text with 1e999 and one with a field of the
// wrong type. `read` answers whether the reader took the text in; it must not throw.
TEST(HardeningJson, NoReaderAbortsOnATooLargeNumberOrAWrongType) {
  FreshWorld world;
  ASSERT_TRUE(world.Open());
  TempDir assets;
  // The localisation and atlas rows write their files under this folder, and LoadAtlas is given
  // only a path relative to it.
  EnvGuard assetsEnv("CORVALE_ASSETS", assets.path.string());
  // Counts up so that each atlas row has a folder of its own, atlas1 and then atlas2, and neither
  // meets the other's settings.
  int atlasNo = 0;
  // Builds the read function for a config table. The inner lambda captures by value because it
  // runs long after this call, when the temporary string bound to `text` is gone.
  auto config = [](const std::string& table, const std::string& text) {
    return [table, text] {
      // The tables have to be replaced before loadErrors is read, so that the errors belong to
      // this row's text.
      UseMemoryTables({{table, text}});
      const std::vector<std::string>& errors = ConfigMan::Instance()->loadErrors;
      return errors.empty();
    };
  };
  struct Case {
    std::string input;
    std::function<bool()> read;
    bool taken;          // a reader that keeps the rest of a record takes the text in
    std::string logged;  // a line the log must then hold, when not empty
  };
  // The texts fail at different stages. 1e999 does not fit a double and is stopped in the parser.
  // "24" is sound JSON and can only be caught when the field is read as a number. 1e300 fits a
  // double but not a float, whose limit is about 3.4e38, so it is caught at the conversion.
  std::vector<Case> cases = {
      {"level table", config(ConfigMan::LEVEL_CONFIG, R"([{"id": 1, "width": 1e999}])"), false, ""},
      {"level table, text width", config(ConfigMan::LEVEL_CONFIG, R"([{"id": 1, "width": "24"}])"), false, ""},
      {"element table, float past float's range",
       config(ConfigMan::WORM_DETAIL_CONFIGS, R"([{"id": 1, "offset": [0, 1e300]}])"), false, ""},
      {"store table", config(ConfigMan::STORE_CONFIGS, R"([{"id": 1, "price": -1e999}])"), false, ""},
      {"player record", [] { return PlayerInfo::FromJson(R"({"level": 1e999})").info.has_value(); }, false, ""},
      {"player record, text level", [] { return PlayerInfo::FromJson(R"({"level": "24"})").info.has_value(); }, true,
       ""},
      {"remote config",
       [] {
         // The temporary stream closes at the end of this statement, so the whole file is on disk
         // before RefreshRemoteConfigs looks for it. The answer is copied before the second Reset.
         std::ofstream(rt::Paths::DataDir() / "remote_config.json") << R"({"AdsInterval": 1e999})";
         platform::DesktopAnalyticsSdk::Reset();
         platform::DesktopAnalyticsSdk::RefreshRemoteConfigs();
         bool ready = platform::DesktopAnalyticsSdk::IsRemoteConfigsReady();
         platform::DesktopAnalyticsSdk::Reset();
         return ready;
       },
       false, "remote_config.json: AdsInterval: a number too large for a double"},
      {"cross promotion file",
       [] {
         CrossServerCfg cfg;
         return CrossServerCfg::Parse(R"({"open": true, "apps": [{"name": "a", "weight": 1e999}]})", &cfg);
       },
       false, "Cross Prom: apps[0].weight: a number too large for a double"},
      {"cross promotion file, weight past float's range",
       [] {
         CrossServerCfg cfg;
         return CrossServerCfg::Parse(R"({"apps": [{"weight": 1e300}]})", &cfg);
       },
       false, ""},
      {"cross promotion cache, text level",
       [] {
         CrossLocalCfg cfg;
         return CrossLocalCfg::Parse(R"({"level": "3"})", &cfg);
       },
       false, ""},
      {"server level content",
       [] {
         ServerLevelConfig record;
         record._id = 7;
         record.content = R"({"width": 24, "height": 24, "bricks": [{"x": 1e999, "y": 1, "id": 1}]})";
         // CreateLevelConfig returns a level even when the content is unreadable. The width is
         // well formed, so finding 24 here would mean that part of the refused text was kept.
         return record.CreateLevelConfig().width == 24;
       },
       false, "ServerLevelConfig: level 7 has unreadable content: bricks[0].x: a number too large for a double"},
      {"server level content, text fields",
       [] {
         ServerLevelConfig record;
         record._id = 8;
         record.content =
             R"({"width": 24, "height": 24, "bricks": [{"x": "1", "y": 1, "id": 1}, {"x": 2, "y": 2, "id": 1}],
                              "hints": [{"x": 4, "y": 1}]})";
         LevelConfig level = record.CreateLevelConfig();
         // The second brick and the hint are well formed. Both lists must still come back empty,
         // so one bad brick turns down the whole content and not just itself.
         return !level.bricks.empty() || !record.Hints().empty();
       },
       false, "ServerLevelConfig: level 8 has unreadable content: bricks[0].x: not a 32-bit whole number"},
      {"native bridge message",
       [] { return NativeCallBack::ParseLoginResponse(R"({"success": true, "id": 1e999})").has_value(); }, false,
       "NativeCallBack: id: a number too large for a double"},
      {"notification schedule",
       [] {
         rt::Storage::SetString(platform::DesktopNotifications::kScheduleKey, R"([{"id": 1, "fireTime": 1e999}])");
         return !platform::DesktopNotifications::Get().Pending().empty();
       },
       false, "notifications: desktop_notifications: [0].fireTime: a number too large for a double"},
      {"notification schedule, text fields",
       [] {
         // Read again from another store.
         rt::Storage::Close();
         // This store stays open for the rows that follow.
         rt::Storage::Open(rt::Paths::DataDir() / "other.sqlite");
         rt::Storage::SetString(platform::DesktopNotifications::kScheduleKey,
                                R"([{"id": "1", "channel": 2, "fireTime": "soon"}])");
         // The result is dropped on purpose: this row asks only that reading the wrong types does
         // not throw.
         platform::DesktopNotifications::Get().Pending();
         return true;
       },
       true, ""},
      {"localisation table",
       [&assets] {
         std::filesystem::create_directories(assets / "texts");
         std::ofstream(assets / "texts/en.json") << R"({"hello": "Hello", "n": 1e999})";
         // The entry "hello" is sound, yet the load must answer false: one bad number refuses the
         // whole table.
         return rt::Localization::LoadFrom(assets / "texts", "en");
       },
       false, "en.json: n: a number too large for a double"},
      {"atlas settings, text fields",
       [&assets, &atlasNo] {
         std::string path = "atlas" + std::to_string(++atlasNo);
         std::filesystem::create_directories(assets / path);
         std::ofstream(assets / path / "_atlas.json")
             << R"({"pixelsPerUnit": "100", "borders": {"a": ["1", 2, 3, 4]}})";
         // Expected to be non-null in both atlas rows: bad settings are logged but do not cost the
         // atlas itself.
         return rt::Resources::LoadAtlas(path) != nullptr;
       },
       true, "borders.a is not four numbers"},
      {"atlas settings",
       [&assets, &atlasNo] {
         std::string path = "atlas" + std::to_string(++atlasNo);
         std::filesystem::create_directories(assets / path);
         std::ofstream(assets / path / "_atlas.json") << R"({"pixelsPerUnit": 1e999})";
         return rt::Resources::LoadAtlas(path) != nullptr;
       },
       true, "_atlas.json: pixelsPerUnit: a number too large for a double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Starts as the wrong answer, so that only the reader's own answer can pass the check below.
    bool taken = !c.taken;
    ASSERT_NO_THROW(taken = c.read());
    EXPECT_EQ(taken, c.taken);
    if (!c.logged.empty()) {
      // The log also holds the lines of earlier rows, so an expected line has to name something
      // particular to its own row, such as level 7 or level 8.
      EXPECT_NE(world.Log().find(c.logged), std::string::npos) << world.Log();
    }
  }
  // The player record that would not parse says which field, for the log line of the set-aside.
  EXPECT_EQ(PlayerInfo::FromJson(R"({"diamonds": 3, "level": 1e999})").error, "level: a number too large for a double");
  // The tables that would not load say which file and which field.
  UseMemoryTables({{ConfigMan::LEVEL_CONFIG, R"([{"id": 1}, {"id": 2, "bricks": [{"x": 1e999}]}])"}});
  // Exactly one error is expected, and it must exist before it is indexed. The bad number is in
  // the first brick of the second record, hence [1].bricks[0].x.
  ASSERT_EQ(ConfigMan::Instance()->loadErrors.size(), 1u);
  EXPECT_EQ(ConfigMan::Instance()->loadErrors[0],
            "config table " + ConfigMan::LEVEL_CONFIG + ": [1].bricks[0].x: a number too large for a double");
  // This text parses, so the message must come from reading the field and name both the expected
  // and the found type.
  UseMemoryTables({{ConfigMan::LEVEL_CONFIG, R"([{"id": 1, "width": "24"}])"}});
  ASSERT_EQ(ConfigMan::Instance()->loadErrors.size(), 1u);
  EXPECT_EQ(ConfigMan::Instance()->loadErrors[0],
            "config table " + ConfigMan::LEVEL_CONFIG + ": [0].width: expected an integer, found a string");
  // Drops the atlases loaded from the temporary assets folder before that folder goes away.
  rt::Resources::ClearAtlases();
  world.Close();
}

}  // namespace

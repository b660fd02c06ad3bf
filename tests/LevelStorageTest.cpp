// The stored form of a player-made level, its conversion into a playable level, and the share
// code that carries it between players.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "flow/LevelStorageData.h"
#include "flow/ServerLevelConfig.h"
#include "flow/ShareCode.h"

namespace {

// Checks the two forms in which a player-made level travels: JSON text inside a server record, and
// a compact share code. Records go through a strict conversion that gives a reason on failure and
// a lenient one that falls back to an empty level. Both forms are also written out and read back
// to show that the level survives, and damaged or foreign input must be refused with the right
// reason.
ServerLevelConfig Record(int id, const std::string& content) {
  ServerLevelConfig r;
  r._id = id;
  r.content = content;
  return r;
}

TEST(LevelStorage, AStoredRecordBecomesALevel) {
  const ServerLevelConfig r =
      Record(57, R"({"width":24,"height":24,"bricks":[{"x":3,"y":5,"id":2,"f":0}],"hints":[]})");
  std::string error;
  std::optional<LevelConfig> level = r.TryCreateLevelConfig(&error);
  ASSERT_TRUE(level) << error;
  // The id comes from the record; the stored text has none.
  EXPECT_EQ(level->id, 57);
  EXPECT_EQ(level->width, 24);
  EXPECT_EQ(level->height, 24);
  EXPECT_EQ(level->bricks, (std::vector<BrickConfig>{{3, 5, 2, 0}}));
  // An empty hints array leaves the points unset.
  EXPECT_FALSE(level->points);
  // Missing "f" and "d" are 0, as the server takes them; hints come back as cells.
  const ServerLevelConfig hinted = Record(
      3, R"({"width":24,"height":24,"bricks":[{"x":1,"y":2,"id":1}],"hints":[{"x":4,"y":4},{"x":5,"y":4,"d":2}]})");
  EXPECT_EQ(hinted.CreateLevelConfig().bricks, (std::vector<BrickConfig>{{1, 2, 1, 0}}));
  // Only the cell of a hint is kept, so the "d" of 2 on the second one is dropped.
  EXPECT_EQ(hinted.Hints(), (std::vector<BrickPos>{{4, 4}, {5, 4}}));
}

TEST(LevelStorage, ARecordThatIsNoStoredLevelIsAClearFailure) {
  // Each stored text is paired with a part of the message it must cause; an empty part means the
  // text must be accepted, as with the trailing space. Cells count from 0, so x = 24 is just off a
  // board 24 wide. 4294967296 is 2 to the power of 32, which would turn into a valid 0 if it were
  // cut to 32 bits.
  const std::pair<const char*, const char*> cases[] = {
      {"", "at line 1"},
      {"[1]", "not a JSON object"},
      {R"({"height":24,"bricks":[],"hints":[]})", "width: missing"},
      {R"({"width":"24","height":24,"bricks":[],"hints":[]})", "width: not a 32-bit whole number"},
      {R"({"width":24,"height":24,"bricks":[],"hints":[]} )", ""},
      {R"({"width":0,"height":24,"bricks":[],"hints":[]})", "not 1..24"},
      {R"({"width":24,"height":25,"bricks":[],"hints":[]})", "not 1..24"},
      {R"({"width":24,"height":24,"hints":[]})", "bricks: missing"},
      {R"({"width":24,"height":24,"bricks":{},"hints":[]})", "bricks: not an array"},
      {R"({"width":24,"height":24,"bricks":[3],"hints":[]})", "bricks[0]: not an object"},
      {R"({"width":24,"height":24,"bricks":[{"x":1,"y":1}],"hints":[]})", "bricks[0].id: missing"},
      {R"({"width":24,"height":24,"bricks":[{"x":1.5,"y":1,"id":1}],"hints":[]})", "bricks[0].x: not a 32-bit"},
      {R"({"width":24,"height":24,"bricks":[{"x":4294967296,"y":1,"id":1}],"hints":[]})", "bricks[0].x: not a 32-bit"},
      {R"({"width":24,"height":24,"bricks":[{"x":24,"y":1,"id":1}],"hints":[]})",
       "bricks[0]: (24, 1) is off the board"},
      {R"({"width":10,"height":24,"bricks":[{"x":-1,"y":1,"id":1}],"hints":[]})", "off the board"},
      {R"({"width":24,"height":24,"bricks":[]})", "hints: missing"},
      {R"({"width":24,"height":24,"bricks":[],"hints":[{"x":1,"y":30}]})", "hints[0]: (1, 30) is off the board"},
      {R"({"width":24,"height":24,"bricks":[],"hints":[{"x":1,"y":1,"d":"up"}]})", "hints[0].d: not a 32-bit"},
  };
  for (const auto& [content, why] : cases) {
    SCOPED_TRACE(content);
    std::string error;
    std::optional<LevelConfig> level = Record(9, content).TryCreateLevelConfig(&error);
    // Handled apart because a search for an empty string succeeds in any message and would prove
    // nothing.
    if (std::string(why).empty()) {
      EXPECT_TRUE(level) << error;
      continue;
    }
    EXPECT_FALSE(level);
    EXPECT_NE(error.find(why), std::string::npos) << error;
    // The lenient form never throws and gives an empty level.
    LevelConfig empty;
    ASSERT_NO_THROW(empty = Record(9, content).CreateLevelConfig());
    EXPECT_TRUE(empty.bricks.empty());
    EXPECT_TRUE(Record(9, content).Hints().empty());
  }
}

TEST(LevelStorage, TheStoredTextReadsBackAsItWasWritten) {
  LevelStorageData d;
  d.width = 24;
  d.height = 20;
  // The second brick sits on the last cell of a 24 x 20 board, (23, 19).
  d.bricks = {{0, 0, 1, 0}, {23, 19, 27, 1}, {5, 5, 22, 0}};
  d.hints = {{3, 4, 0}, {7, 8, -2}};
  // The text is fixed to the character: no spaces, fields in this order, and "f" and "d" written
  // even when they are 0.
  EXPECT_EQ(d.ToJson(), R"({"width":24,"height":20,"bricks":[{"x":0,"y":0,"id":1,"f":0},{"x":23,"y":19,"id":27,"f":1},)"
                        R"({"x":5,"y":5,"id":22,"f":0}],"hints":[{"x":3,"y":4,"d":0},{"x":7,"y":8,"d":-2}]})");
  std::string error;
  // Parse gives an optional; an empty one compares unequal to d, so a failed parse fails here and
  // prints its error.
  EXPECT_EQ(LevelStorageData::Parse(d.ToJson(), &error), d) << error;
}

TEST(ShareCode, ALevelGoesThroughACodeWhole) {
  LevelStorageData d;
  d.width = 24;
  d.height = 24;
  // Spreads bricks over the board with ids 10 to 30 and every third one mirrored. For i = 25 that
  // is x = 1, y = 175 % 24 = 7, id = 14 and f = 0.
  for (int i = 0; i < 40; ++i) d.bricks.push_back({i % 24, (i * 7) % 24, 10 + i % 21, i % 3 == 0 ? 1 : 0});
  d.bricks.push_back({2, 2, 300, 0});  // ids beyond one byte too
  d.hints = {{1, 1, 0}, {22, 3, 5}};
  const std::string code = ShareCode::Encode(d);
  // rfind with position 0 can match only at the very start, so this checks the prefix.
  EXPECT_EQ(code.rfind("CV1-", 0), 0u);
  EXPECT_LT(code.size(), 200u) << "compact: about three bytes a brick";
  // Starts at a wrong value, so that None below shows Decode has set it.
  ShareCode::Fault fault = ShareCode::Fault::Damaged;
  EXPECT_EQ(ShareCode::Decode(code, &fault), d);
  EXPECT_EQ(fault, ShareCode::Fault::None);
  // As chat programs hand it on: wrapped, indented, in lower case at the front.
  std::string wrapped = "  cv1-" + code.substr(4, 30) + "\n  " + code.substr(34) + " \n";
  // Only the four characters of the prefix are in lower case here; the rest keeps its case, and
  // the spaces and line breaks are ignored.
  EXPECT_EQ(ShareCode::Decode(wrapped, &fault), d);
  // A mirror value above 1 is kept as mirrored.
  LevelStorageData mirrored = d;
  // Any value but 0 or 1 would do: the code brings it back as 1, so such a level does not compare
  // equal after the trip.
  mirrored.bricks[0].f = 7;
  EXPECT_EQ(ShareCode::Decode(ShareCode::Encode(mirrored), &fault)->bricks[0].f, 1);
}

TEST(ShareCode, ACodeHandedOutEarlierStillReads) {
  // The fuzz corpus keeps level 1 as a code was written for it; players' codes must keep working.
  const std::string dir = std::string(CORVALE_SOURCE_DIR);
  // The code and the table entry must describe the same level. Changing level 1's width, brick
  // cells or ids, or number of points in the table makes this test fail even when decoding still
  // works.
  std::ifstream codeFile(dir + "/tests/fuzz/corpus/share_code/level-1.txt");
  std::stringstream code;
  code << codeFile.rdbuf();
  std::ifstream table(dir + "/assets/Corvale/Config/LevelConfigs.json");
  const nlohmann::json one = nlohmann::json::parse(table).at(0);
  ShareCode::Fault fault;
  std::optional<LevelStorageData> d = ShareCode::Decode(code.str(), &fault);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width, one["width"].get<int>());
  // Stops the test on a different count, since the loop uses one index for both lists.
  ASSERT_EQ(d->bricks.size(), one["bricks"].size());
  for (size_t i = 0; i < d->bricks.size(); ++i) {
    EXPECT_EQ(d->bricks[i].x, one["bricks"][i]["x"].get<int>());
    EXPECT_EQ(d->bricks[i].id, one["bricks"][i]["id"].get<int>());
  }
  // The table calls them points and the share code hints; only their number is compared.
  EXPECT_EQ(d->hints.size(), one["points"].size());
}

TEST(ShareCode, ADamagedOrForeignCodeIsRefusedWithItsReason) {
  LevelStorageData d;
  d.width = 24;
  d.height = 24;
  d.bricks = {{3, 4, 1, 0}, {9, 9, 2, 0}};
  d.hints = {{5, 5, 0}};
  const std::string code = ShareCode::Encode(d);
  std::string flipped = code;
  // Picks whichever letter is not there already, so the code is certain to change.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  using F = ShareCode::Fault;
  // A known prefix with a higher number is told apart from text that is no code at all. Codes cut
  // by one or three characters, or with one added, count as damaged, as does a prefix with nothing
  // after it. The last entry is over the limit by the length of its prefix and must be reported as
  // too long, not as damaged.
  const std::pair<std::string, F> cases[] = {
      {"", F::NotACode},
      {"hello there", F::NotACode},
      {"https://corvale.invalid/level/7", F::NotACode},
      {"CV2-" + code.substr(4), F::NewerVersion},
      {"CV1-", F::Damaged},
      {code.substr(0, code.size() - 1), F::Damaged},
      {code.substr(0, code.size() - 3), F::Damaged},
      {code + "A", F::Damaged},
      {flipped, F::Damaged},
      {"CV1-!!!!", F::Damaged},
      {"CV1-" + std::string(ShareCode::kMaxLength, 'A'), F::TooLong},
  };
  for (const auto& [text, want] : cases) {
    // Shortened because the last case is longer than the maximum code length.
    SCOPED_TRACE(text.substr(0, 40));
    F fault = F::None;
    EXPECT_FALSE(ShareCode::Decode(text, &fault));
    EXPECT_EQ(fault, want);
    // Every fault that these cases produce needs a text to show.
    EXPECT_FALSE(ShareCode::Message(fault).empty());
  }
}

}  // namespace

/*
 * Feeds JSON tables from memory or a temporary folder to ConfigMan, then checks what its lookups
 * return and which error lines a faulty table leaves. ValidTables supplies a correct set keyed by
 * table path; a test may change or drop entries before handing the map to ConfigSource and calling
 * Reload, often through Loaded. The source and the level group names are set before Reload, since
 * that is when tables are read. Many checks compare addresses, so lookups must point into the
 * manager's own lists. The StartGame test uses the shared instance, and the final test reads the
 * shipped tables.
 */
#include "config/ConfigMan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "flow/LogicMan.h"
#include "helpers/TempDir.h"
#include "runtime/Engine.h"
#include "runtime/Paths.h"
#include "runtime/Resources.h"

namespace {

using nlohmann::json;
using Tables = std::map<std::string, std::string>;

// Gives woodCount a value that follows from the id, so a test can tell which row it got: level 101
// has 101 % 5 = 1. Values stay within 0-4, which leaves 9 and 42 free to mark levels that a test
// supplies itself.
std::string Levels(int first, int last) {
  // Starting from an explicit array makes an empty range dump as [] rather than null, which would
  // not be a table.
  json a = json::array();
  for (int id = first; id <= last; ++id)
    a.push_back({{"id", id},
                 {"width", 8},
                 {"height", 10},
                 {"woodCount", id % 5},
                 {"bricks", {{{"x", 1}, {"y", 2}, {"id", 1}}}}});
  return a.dump();
}

// A complete, valid set of tables: levels 1-100 and 101-150 in two files.
Tables ValidTables() {
  // Several rows exist for one check each: kind 7 has width 0 and no image, kinds 3 and 8 share
  // type 3, skin 2 has nothing but an id, and a type 4 store row sits between two of type 2.
  // Changing them changes the counts and indexes expected below.
  return {
      {"Config/LevelConfigs", Levels(1, 100)},
      {"Config/LevelConfigs_2", Levels(101, 150)},
      {"Config/WormConfigs", R"([
        {"id": 1, "type": 1, "image": "sheep", "production": true},
        {"id": 3, "type": 3, "image": "wood", "production": true},
        {"id": 7, "type": 4, "width": 0, "height": 3, "union": true, "offset": [0, 0.5]},
        {"id": 8, "type": 3, "image": "second wood", "production": true}])"},
      {"Config/StateConfigs", R"([{"id": 1, "type": 1, "image": "a"}, {"id": 2, "type": 6, "image": "b"}])"},
      {"Config/SkinConfigs", R"([{"id": 1, "color": "255#128#0", "tailColor": "0#0#255"}, {"id": 2}])"},
      {"Config/Skin2Configs", R"([{"id": 1, "itemType": 3, "name": "Grey"}])"},
      {"Config/DailyBonusConfigs", R"([{"id": 1, "type": 1, "count": 20}])"},
      {"Config/ItemConfigs", R"([{"type": 17, "image": "icon_hint"}, {"type": 35, "image": "icon_undo"}])"},
      {"Config/StoreConfigs", R"([{"id": 1, "type": 2, "count": 50}, {"id": 2, "type": 4},
                                  {"id": 3, "type": 2, "count": 300, "price": 6.5}])"},
      {"Config/StoreItemConfigs", R"([{"id": 1, "type": 4, "count": 1, "price": 100}])"},
      {"Config/ServerConfigs", R"({"debug": {"url": "d"}, "release": {"url": "r", "port": "8080"},
                                   "local": {"url": "l"}, "localprod": {"url": "lp"}})"},
  };
}

// Keeps the result of Reload instead of asserting it, because the tests with broken tables expect
// a failed load and still inspect the manager afterwards.
struct Loaded {
  ConfigMan man;
  bool ok = false;
  explicit Loaded(const Tables& t) {
    man.SetSource(ConfigSource::Memory(t));
    ok = man.Reload();
  }
};

TEST(ConfigMan, LevelsOfBothFilesFormOneListLookedUpByPosition) {
  Loaded c(ValidTables());
  ASSERT_TRUE(c.ok);
  ConfigMan& m = c.man;
  ASSERT_EQ(m.levelConfigs.size(), 150u);
  EXPECT_EQ(m.GetMaxLevel(), 150);
  // Level numbers start at 1 and the list at 0, so level 1 is the front element. Comparing
  // addresses proves that the lookup returns the stored element and not a copy.
  EXPECT_EQ(m.GetLevelConfig(1, "a"), &m.levelConfigs.front());
  EXPECT_EQ(m.GetLevelConfig(150, "a"), &m.levelConfigs.back());
  EXPECT_EQ(m.GetLevelConfig(150, "a")->id, 150);
  EXPECT_EQ(m.GetLevelConfig(151, "a"), nullptr);
  EXPECT_EQ(m.GetLevelConfig(0, "a"), nullptr);
  // No group is configured: every group reads the default list.
  EXPECT_EQ(m.GetLevelConfig(5, "b"), m.GetLevelConfig(5, "a"));
  EXPECT_EQ(&m.GetLevelConfigs("b"), &m.levelConfigs);
  EXPECT_EQ(&m.GetFullLevelConfigs("b"), &m.levelConfigs);
  EXPECT_TRUE(m.levelGroupConfigs.empty());

  // Level 101 is the first row of the second file, at index 100, so it shows that the files are
  // joined in order.
  const LevelConfig* l = m.GetLevelConfig(101, "a");
  ASSERT_EQ(l->bricks.size(), 1u);
  // The table gives x, y and id; the fourth member is absent there and keeps its default of 0.
  EXPECT_EQ(l->bricks[0], (BrickConfig{1, 2, 1, 0}));
  EXPECT_EQ(l->woodCount, 1);
  EXPECT_FALSE(l->points.has_value());
}

TEST(ConfigMan, SetLevelConfigReplacesByIdOrAppendsRenumbered) {
  Loaded c(ValidTables());
  ConfigMan& m = c.man;
  // Dereferencing copies the level, so the list can change only through SetLevelConfig. Level 7
  // starts with woodCount 7 % 5 = 2.
  LevelConfig edited = *m.GetLevelConfig(7, "a");
  edited.woodCount = 42;
  m.SetLevelConfig(edited, "a");
  EXPECT_EQ(m.levelConfigs.size(), 150u);
  EXPECT_EQ(m.GetLevelConfig(7, "a")->woodCount, 42);

  LevelConfig fresh;
  // No level has id 999, so the level is appended and takes the next position, 151, as its id.
  // Keeping 999 would break the rule that id and position agree.
  fresh.id = 999;
  fresh.width = 24;
  m.SetLevelConfig(fresh, "b");  // unknown group: the default list
  ASSERT_EQ(m.levelConfigs.size(), 151u);
  EXPECT_EQ(m.levelConfigs.back().id, 151);
  EXPECT_EQ(m.GetLevelConfig(151, "a")->width, 24);
  EXPECT_EQ(m.GetMaxLevel(), 151);
}

TEST(ConfigMan, ConfiguredGroupHasItsOwnLevelsThenTheDefaultOnes) {
  Tables t = ValidTables();
  // The table key ends in an upper-case B while the group is named in lower case below. The
  // woodCount of 9 marks these two levels as the group's own.
  t["Config/LevelConfigs_B"] = R"([{"id": 1, "woodCount": 9}, {"id": 2, "woodCount": 9}])";
  ConfigMan m;
  m.SetSource(ConfigSource::Memory(t));
  // The names have to be in place before Reload, which loads the groups' tables along with the
  // others.
  m.levelGroupNames = {"b"};
  ASSERT_TRUE(m.Reload());
  EXPECT_EQ(m.GetLevelConfigs("b").size(), 2u);
  // The full list is the group's 2 levels followed by default levels 3 to 150, which makes 150
  // again. Index 2 is therefore the first default level, with id 3.
  auto& full = m.GetFullLevelConfigs("b");
  ASSERT_EQ(full.size(), 150u);
  EXPECT_EQ(full[1].woodCount, 9);
  EXPECT_EQ(full[2].id, 3);
  EXPECT_EQ(m.GetLevelConfig(2, "b")->woodCount, 9);
  EXPECT_EQ(m.GetLevelConfig(2, "a")->woodCount, 2);
  EXPECT_EQ(m.GetLevelConfig(150, "b")->id, 150);
}

TEST(ConfigMan, ElementKindsLookupsDefaultsAndFootprint) {
  Loaded c(ValidTables());
  ConfigMan& m = c.man;
  ElementDetailConfig* river = m.GetElementDetailConfig(7);
  ASSERT_NE(river, nullptr);
  // The table says width 0, and GetWidth reports 1: an element covers at least one cell across.
  EXPECT_EQ(river->GetWidth(), 1);
  EXPECT_EQ(river->GetHeight(), 3);
  EXPECT_TRUE(river->union_);
  EXPECT_EQ(river->offset, (std::vector<float>{0, 0.5f}));
  // Fields missing from the table keep their defaults.
  EXPECT_FALSE(river->production);
  EXPECT_EQ(river->image, "");
  EXPECT_TRUE(m.GetElementDetailConfig(1)->offset.empty());

  EXPECT_EQ(m.GetElementDetailConfig(WormType::Wood), &m.wormDetailConfigs[1]);  // the first of two
  EXPECT_EQ(m.GetElementDetailConfig(99), nullptr);
  EXPECT_EQ(m.GetElementDetailConfig(WormType::Hole), nullptr);
  auto production = m.GetProductionElementDetails();
  // Kinds 1, 3 and 8 carry the production flag and come back in table order. Kind 7 lacks the
  // field, and the default of false leaves it out.
  ASSERT_EQ(production.size(), 3u);
  EXPECT_EQ(production[0]->id, 1);
  EXPECT_EQ(production[2]->id, 8);
  EXPECT_EQ(production[1], m.GetElementDetailConfig(3));
}

TEST(ConfigMan, SkinColoursParseOnceAndStayCached) {
  struct Case {
    const char* text;
    rt::Color want;
  };
  // Components are split at '#' and divided by 255, blanks around a number are ignored, and a
  // missing or unreadable component counts as 0. So " 51 #102" gives 51 / 255 = 0.2, 102 / 255 =
  // 0.4 and blue 0.
  for (const Case& k : {Case{"255#128#0", {1.0f, 128 / 255.0f, 0, 1}}, Case{"0#0#0", {0, 0, 0, 1}},
                        Case{" 51 #102", {0.2f, 0.4f, 0, 1}}, Case{"red", {0, 0, 0, 1}}, Case{"", {0, 0, 0, 1}}}) {
    SCOPED_TRACE(k.text);
    rt::Color got = SkinConfig::ParseColor(k.text);
    EXPECT_NEAR(got.r, k.want.r, 1e-4);
    EXPECT_NEAR(got.g, k.want.g, 1e-4);
    EXPECT_NEAR(got.b, k.want.b, 1e-4);
    EXPECT_EQ(got.a, 1.0f);
  }

  Loaded c(ValidTables());
  SkinConfig* skin = c.man.GetSkinConfig(1, ItemType::SKIN);
  ASSERT_NE(skin, nullptr);
  rt::Color first = skin->GetColor();
  EXPECT_NEAR(first.g, 0.502f, 1e-3);
  skin->color = "0#0#0";  // a second request does not read the text again
  EXPECT_EQ(skin->GetColor(), first);
  // The tail colour has its own text and cache. Its components are exactly 0 and 1, so it can be
  // compared without a tolerance.
  EXPECT_EQ(skin->GetTailColor(), (rt::Color{0, 0, 1, 1}));
}

TEST(ConfigMan, SkinStateItemStoreAndServerLookups) {
  Loaded c(ValidTables());
  ConfigMan& m = c.man;
  EXPECT_EQ(m.GetSkinConfig(2, ItemType::SKIN), &m.skinConfigs[1]);
  EXPECT_EQ(m.GetSkinConfig(3, ItemType::SKIN), nullptr);
  EXPECT_EQ(m.GetSkinConfig(0, ItemType::SKIN), nullptr);
  // EGG_SKIN looks in the second skin table. DIAMOND, below, falls back to the first one, while
  // WALL_SKIN has an empty list and so finds nothing.
  EXPECT_EQ(m.GetSkinConfig(1, ItemType::EGG_SKIN)->GetName(), "Grey");
  EXPECT_EQ(static_cast<int>(m.GetSkinConfig(2, ItemType::SKIN)->type), 0);  // not in the table
  EXPECT_EQ(&m.GetSkinConfigs(ItemType::DIAMOND), &m.skinConfigs);
  EXPECT_TRUE(m.GetSkinConfigs(ItemType::WALL_SKIN).empty());
  EXPECT_EQ(m.GetSkinConfig(1, ItemType::WALL_SKIN), nullptr);

  EXPECT_EQ(m.GetBrickStateConfig(2)->type, BrickState::ArmorOpen);
  EXPECT_EQ(m.GetBrickStateConfig(5), nullptr);
  // The state with the highest rank is taken to be the last row of the table.
  EXPECT_EQ(m.GetMaxStateConfig(), &m.brickStateConfigs.back());

  EXPECT_EQ(m.GetPropItemConfig(ItemType::STEP_BACK)->image, "icon_undo");
  EXPECT_EQ(m.GetPropItemConfig(ItemType::MAGNET), nullptr);

  // Rows of type 2 are kept in table order, as pointers into the store list. That gives ids 1 and
  // 3, and skips the type 4 row between them.
  auto diamonds = m.GetDiamondsConfigList("a");
  ASSERT_EQ(diamonds.size(), 2u);
  EXPECT_EQ(diamonds[0], &m.storeConfigList[0]);
  EXPECT_EQ(diamonds[1]->price, 6.5f);
  EXPECT_EQ(&m.GetStoreItemConfigList(), &m.itemStoreConfigs);
  EXPECT_EQ(m.dailyBonusList.at(0).count, 20);

  struct Case {
    ServerType type;
    const char* url;
  };
  for (const Case& k : {Case{ServerType::Release, "r"}, Case{ServerType::Debug, "d"}, Case{ServerType::Local, "l"},
                        Case{ServerType::LocalProd, "lp"}})
    EXPECT_EQ(m.GetServerHttpConfig(k.type)->url, k.url);
  // Without an argument the lookup uses the server type of the build, so this holds in every build
  // configuration.
  EXPECT_EQ(m.GetServerHttpConfig(), m.GetServerHttpConfig(ConfigMan::BuildServerType()));
  EXPECT_EQ(m.serverConfig.release.port, "8080");
  EXPECT_EQ(m.serverConfig.debug.secret, "");
}

TEST(ConfigMan, BrokenTablesGiveOneLineNamingFileAndFault) {
  struct Case {
    const char* name;
    std::string table;
    std::optional<std::string> text;  // nothing: the table is missing
    std::vector<std::string> lineHas;
  };
  // Faults are located by a path with zero-based indexes: "[0].bricks[1].x" is field x of the
  // second brick in the first row. Types are strict: a fraction is not rounded to an integer, 1 is
  // not a boolean and true is not a number.
  const Case cases[] = {
      {"missing", "Config/StateConfigs", std::nullopt, {"Config/StateConfigs", "not found"}},
      {"not json", "Config/ItemConfigs", R"([{"type": 17,]")", {"Config/ItemConfigs", "not valid JSON", "line 1"}},
      {"int as text",
       "Config/WormConfigs",
       R"([{"id": 1}, {"id": 2, "width": "2"}])",
       {"Config/WormConfigs", "[1].width", "expected an integer, found a string"}},
      {"nested",
       "Config/LevelConfigs",
       R"([{"id": 1, "bricks": [{"x": 0}, {"x": true}]}])",
       {"Config/LevelConfigs", "[0].bricks[1].x", "found a boolean"}},
      {"fraction for int", "Config/StoreConfigs", R"([{"id": 1.5}])", {"[0].id", "found a fractional number"}},
      {"bool as number", "Config/WormConfigs", R"([{"id": 1, "overlap": 1}])", {"[0].overlap", "expected a boolean"}},
      {"object for table", "Config/ServerConfigs", R"([])", {"Config/ServerConfigs", "the table: expected an object"}},
      {"array for table", "Config/SkinConfigs", R"({"id": 1})", {"the table: expected an array"}},
      {"record not object", "Config/DailyBonusConfigs", R"([{"id": 1}, 7])", {"[1]: expected an object"}},
      {"bad offset", "Config/WormConfigs", R"([{"id": 1, "offset": [0, "x"]}])", {"[0].offset[1]: expected a number"}},
      {"bad endpoint", "Config/ServerConfigs", R"({"release": {"port": 8080}})", {"release.port", "expected a string"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case starts from a fresh valid set, so exactly one table is at fault and exactly one
    // error line is due, even where good rows precede the bad one.
    Tables t = ValidTables();
    if (k.text)
      t[k.table] = *k.text;
    else
      t.erase(k.table);
    Loaded c(t);
    EXPECT_FALSE(c.ok);
    ASSERT_EQ(c.man.loadErrors.size(), 1u);
    for (const std::string& part : k.lineHas)
      EXPECT_NE(c.man.loadErrors[0].find(part), std::string::npos) << c.man.loadErrors[0];
    // The broken table is empty, not half read; the rest loaded.
    EXPECT_EQ(c.man.GetSkinConfigs(ItemType::EGG_SKIN).size(), 1u);
    if (k.table == "Config/WormConfigs") {
      EXPECT_TRUE(c.man.wormDetailConfigs.empty());
    } else if (k.table == "Config/LevelConfigs") {
      // The second file holds levels 101-150, hence 50. These levels now start at the front of the
      // list, so id and position no longer agree.
      EXPECT_EQ(c.man.levelConfigs.size(), 50u);  // the second file's levels only
    } else if (k.table == "Config/ServerConfigs") {
      EXPECT_EQ(c.man.GetServerHttpConfig(ServerType::Release)->url, "");
    }
  }
}

TEST(ConfigMan, NullsAndSolutionsAndFolderSource) {
  TempDir dir;
  Tables t = ValidTables();
  // Three forms are told apart: points with entries, null, which reads like a missing field, and
  // an empty array, which is present but has no entries. For bricks, null simply gives an empty
  // list.
  t["Config/LevelConfigs"] = R"([{"id": 1, "points": [{"x": 3, "y": 4}]}, {"id": 2, "points": null, "bricks": null},
                                 {"id": 3, "points": []}])";
  // An empty array is a valid table. Leaving the default text would add 50 more levels.
  t["Config/LevelConfigs_2"] = "[]";
  for (auto& [path, text] : t) {
    std::filesystem::path file = dir / (path + ".json");
    // The table paths contain a folder, which has to exist before a stream can create the file.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before Reload reads it.
    std::ofstream(file) << text;
  }
  ConfigMan m;
  m.SetSource(ConfigSource::Folder(dir.path));
  ASSERT_TRUE(m.Reload()) << (m.loadErrors.empty() ? "" : m.loadErrors[0]);
  ASSERT_EQ(m.levelConfigs.size(), 3u);
  EXPECT_EQ(m.levelConfigs[0].points, (std::vector<BrickPos>{{3, 4}}));
  EXPECT_FALSE(m.levelConfigs[1].points.has_value());
  EXPECT_TRUE(m.levelConfigs[1].bricks.empty());
  ASSERT_TRUE(m.levelConfigs[2].points.has_value());
  EXPECT_TRUE(m.levelConfigs[2].points->empty());

  // A second load starts from scratch, and a fault names the file on disk.
  m.SetLevelConfig(LevelConfig{}, "a");
  std::ofstream(dir / "Config/WormConfigs.json") << R"([{"type": "Sheep"}])";
  EXPECT_FALSE(m.Reload());
  // Three levels again, as on disk: appending to the old list would have given at least six. The
  // broken kinds table does not stop the levels from loading.
  EXPECT_EQ(m.levelConfigs.size(), 3u);
  ASSERT_EQ(m.loadErrors.size(), 1u);
  EXPECT_NE(m.loadErrors[0].find((dir / "Config/WormConfigs.json").string()), std::string::npos) << m.loadErrors[0];
}

TEST(ConfigMan, StartGameLoadsTheTablesOncePerRun) {
  rt::Engine::Create(rt::EngineOptions{});
  // StartGame loads through the shared instance, so the source has to be set there; a local
  // ConfigMan would not be seen.
  ConfigMan::Instance()->SetSource(ConfigSource::Memory(ValidTables()));
  LogicMan* logic = LogicMan::Instance();
  EXPECT_TRUE(logic->StartGame());
  EXPECT_TRUE(logic->started);
  EXPECT_EQ(ConfigMan::Instance()->GetMaxLevel(), 150);
  // Emptying the list leaves a mark: a second load would bring back 150 levels, so the list
  // staying empty proves that StartGame did not reload.
  ConfigMan::Instance()->levelConfigs.clear();
  EXPECT_TRUE(logic->StartGame());
  EXPECT_TRUE(ConfigMan::Instance()->levelConfigs.empty());
  rt::Engine::Shutdown();
}

// The tables shipped with the game (those present) load, and the element kinds fit the art.
TEST(ConfigShipped, PresentTablesLoadAndElementKindsMatchTheArt) {
  ConfigMan m;
  // The result is ignored because a table not yet delivered makes the load fail. The error lines
  // are examined instead.
  m.Reload();
  const std::string tables[] = {
      ConfigMan::LEVEL_CONFIG,        ConfigMan::LEVEL_CONFIG_2, ConfigMan::WORM_DETAIL_CONFIGS,
      ConfigMan::STATE_STATE_CONFIGS, ConfigMan::SKIN_CONFIGS,   ConfigMan::SKIN2_CONFIGS,
      ConfigMan::DAILY_BONUS_CONFIGS, ConfigMan::ITEM_CONFIGS,   ConfigMan::STORE_CONFIGS,
      ConfigMan::ITEM_STORE_CONFIGS,  ConfigMan::SERVER_CONFIGS};
  // The only faults allowed are tables not delivered yet.
  for (const std::string& line : m.loadErrors) EXPECT_NE(line.find(" not found in "), std::string::npos) << line;
  for (const std::string& table : tables) {
    // A table that cannot be read as a resource may be reported as not found; one that can be read
    // must not be.
    if (!rt::Resources::LoadText(GamePath(table))) continue;
    for (const std::string& line : m.loadErrors)
      EXPECT_EQ(line.find("config table " + table + " not found"), std::string::npos) << line;
  }

  ASSERT_EQ(m.wormDetailConfigs.size(), 24u);
  const rt::Atlas* art = rt::Resources::LoadAtlas(kSquareAtlas);
  for (const ElementDetailConfig& d : m.wormDetailConfigs) {
    SCOPED_TRACE(d.id);
    EXPECT_TRUE(d.production);
    EXPECT_EQ(d.overlap, d.type == WormType::Bridge || d.type == WormType::Raft);
    const rt::Sprite* s = art->Get(d.levelImage);
    ASSERT_NE(s, nullptr) << d.levelImage;
    EXPECT_EQ(d.image, d.levelImage);
    // Art is drawn at 48 pixels per cell, so a kind 4 cells wide needs a sprite 192 pixels wide.
    EXPECT_EQ(s->size.x, 48.0f * d.GetWidth());
    EXPECT_EQ(s->size.y, 48.0f * d.GetHeight());
    ASSERT_EQ(d.offset.size(), 2u);
    // An odd size is centred on a cell and needs no shift; an even size has its centre on a cell
    // border and shifts by half a cell. Kind 13 is 4 wide and an odd number high, hence -0.5 and
    // 0.
    EXPECT_EQ(d.offset[0], d.GetWidth() % 2 ? 0.0f : -0.5f);
    EXPECT_EQ(d.offset[1], d.GetHeight() % 2 ? 0.0f : -0.5f);
  }
  EXPECT_EQ(m.GetElementDetailConfig(13)->GetWidth(), 4);
  EXPECT_EQ(m.GetElementDetailConfig(13)->offset, (std::vector<float>{-0.5f, 0}));
  EXPECT_EQ(m.GetElementDetailConfig(21)->GetHeight(), 6);
  EXPECT_EQ(m.GetElementDetailConfig(WormType::Wood)->id, 3);

  const rt::Atlas* ui = rt::Resources::LoadAtlas(kUIAtlas);
  for (ItemType t : {ItemType::HINT, ItemType::STEP_BACK}) {
    ASSERT_NE(m.GetPropItemConfig(t), nullptr);
    EXPECT_NE(ui->Get(m.GetPropItemConfig(t)->image), nullptr);
  }
  EXPECT_EQ(m.dailyBonusList.size(), 7u);
  EXPECT_FALSE(m.GetServerHttpConfig()->url.empty());
}

}  // namespace

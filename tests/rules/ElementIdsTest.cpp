// The element ids the test levels use name the shipped table's elements they mean.
#include <gtest/gtest.h>

#include <string>

#include "RulesTestKit.h"

namespace {
using namespace rulestest;

// A wrong id would let the other tests build their boards from a different element and still pass,
// so id, type and image are checked together for each row.
TEST(ElementIds, NameTheShippedElements) {
  struct Case {
    int id;
    WormType type;
    std::string image;
  };
  const Case cases[] = {
      {kSheep, WormType::Sheep, "element_sheep1_1"},   {kWolf, WormType::Wolf, "element_wolf1_1"},
      {kWood, WormType::Wood, "element_wood"},         {kRiverH3, WormType::River, "element_river_h3"},
      {kRiverH6, WormType::River, "element_river_h6"}, {kRiverV3, WormType::River, "element_river_v3"},
      {kRiverV5, WormType::River, "element_river_v5"}, {kBridgeH, WormType::Bridge, "element_bridge_h"},
      {kRaft, WormType::Raft, "element_raft"},         {kGrass, WormType::Grass, "element_grass"},
      {kGrass2, WormType::Grass, "element_grass2"},    {kGrass3, WormType::Grass, "element_grass3"},
      {kStone, WormType::Stone, "element_stone"},      {kStone2, WormType::Stone, "element_stone2"},
      {kHole, WormType::Hole, "element_hole"},
  };
  const nlohmann::json table = ReadJson("assets/Corvale/Config/WormConfigs.json");
  for (const Case& c : cases) {
    // Points into table, which has to outlive it. The scan runs to the end without a break, so if
    // an id came twice the later row would be the one checked.
    const nlohmann::json* row = nullptr;
    for (const auto& r : table)
      if (r.value("id", 0) == c.id) row = &r;
    // Fatal, because the next two lines read through row; those are EXPECT so that a wrong type
    // and a wrong image both show.
    ASSERT_NE(row, nullptr) << "no element " << c.id;
    EXPECT_EQ(row->value("type", 0), static_cast<int>(c.type)) << c.image;
    EXPECT_EQ(row->value("image", ""), c.image) << c.id;
  }
}

}  // namespace

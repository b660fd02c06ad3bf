#pragma once
// Ids of the elements that test levels place, as the shipped element table
// (assets/Corvale/Config/WormConfigs.json) numbers them; the rules' tests check each against its row.
namespace elements {

enum ElementId : int {
  kSheep = 1,
  kWolf = 2,
  kWood = 3,
  kRiverH3 = 12,
  kRiverH6 = 15,
  kRiverV3 = 18,
  kRiverV5 = 20,
  kBridgeH = 22,
  kRaft = 24,
  kGrass = 25,
  kGrass2 = 26,
  kGrass3 = 27,
  kStone = 28,
  kStone2 = 29,
  kHole = 30
};

}  // namespace elements

#pragma once

// Resource paths of the board's view templates.
namespace ElementTemplates {
constexpr const char* kSheep = "Corvale/Prefabs/Element/Sheep";
constexpr const char* kWolf = "Corvale/Prefabs/Element/Wolf";
constexpr const char* kWood = "Corvale/Prefabs/Element/Wood";
constexpr const char* kRiver = "Corvale/Prefabs/Element/River";
constexpr const char* kBridge = "Corvale/Prefabs/Element/Bridge";
constexpr const char* kGrass = "Corvale/Prefabs/Element/Grass";
constexpr const char* kRaft = "Corvale/Prefabs/Element/Raft";
constexpr const char* kStone = "Corvale/Prefabs/Element/Stone";
constexpr const char* kHole = "Corvale/Prefabs/Element/Hole";
constexpr const char* kDefault = "Corvale/Prefabs/Element/Default";
constexpr const char* kWoodGhost = "Corvale/Prefabs/Element/WoodGhost";
constexpr const char* kHammer = "Corvale/Prefabs/Element/Hammer";
constexpr const char* kFightAnim = "Corvale/Prefabs/Element/FightAnim";
constexpr const char* kWolfdrop = "Corvale/Prefabs/Element/Wolfdrop";
constexpr const char* kSheepdrop = "Corvale/Prefabs/Element/Sheepdrop";
constexpr const char* kGridLine = "Corvale/Prefabs/Element/GridLine";
// The level-1 hand over the Run button (a UI view).
constexpr const char* kHandGuide2 = "Corvale/Prefabs/HandGuide2";

// Draw order of the kinds that keep their template's own order, and of the board's extras.
constexpr int kFloorOrder = -400;
constexpr int kGridLineOrder = -350;
constexpr int kRiverOrder = -300;
constexpr int kHoleOrder = -290;
constexpr int kBridgeOrder = -280;
constexpr int kStoneOrder = -270;
constexpr int kRaftOrder = -260;
constexpr int kEffectOrder = 100;
constexpr int kGuideOrder = 150;
constexpr int kMarkOrder = 200;

// Registers every template above (once per process).
void Register();
}  // namespace ElementTemplates

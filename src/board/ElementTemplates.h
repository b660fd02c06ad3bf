#pragma once
#include "config/GamePrefix.h"

// Resource paths of the board's view templates.
namespace ElementTemplates {
constexpr const char* kSheep = CORVALE_GAME_PREFIX "Prefabs/Element/Sheep";
constexpr const char* kWolf = CORVALE_GAME_PREFIX "Prefabs/Element/Wolf";
constexpr const char* kWood = CORVALE_GAME_PREFIX "Prefabs/Element/Wood";
constexpr const char* kRiver = CORVALE_GAME_PREFIX "Prefabs/Element/River";
constexpr const char* kBridge = CORVALE_GAME_PREFIX "Prefabs/Element/Bridge";
constexpr const char* kGrass = CORVALE_GAME_PREFIX "Prefabs/Element/Grass";
constexpr const char* kRaft = CORVALE_GAME_PREFIX "Prefabs/Element/Raft";
constexpr const char* kStone = CORVALE_GAME_PREFIX "Prefabs/Element/Stone";
constexpr const char* kHole = CORVALE_GAME_PREFIX "Prefabs/Element/Hole";
constexpr const char* kDefault = CORVALE_GAME_PREFIX "Prefabs/Element/Default";
constexpr const char* kWoodGhost = CORVALE_GAME_PREFIX "Prefabs/Element/WoodGhost";
constexpr const char* kHammer = CORVALE_GAME_PREFIX "Prefabs/Element/Hammer";
constexpr const char* kFightAnim = CORVALE_GAME_PREFIX "Prefabs/Element/FightAnim";
constexpr const char* kWolfdrop = CORVALE_GAME_PREFIX "Prefabs/Element/Wolfdrop";
constexpr const char* kSheepdrop = CORVALE_GAME_PREFIX "Prefabs/Element/Sheepdrop";
constexpr const char* kGridLine = CORVALE_GAME_PREFIX "Prefabs/Element/GridLine";
// The level-1 hand over the Run button (a UI view).
constexpr const char* kHandGuide2 = CORVALE_GAME_PREFIX "Prefabs/HandGuide2";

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

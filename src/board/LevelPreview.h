#pragma once
#include "config/LevelConfig.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

// The miniature of a level's board in a level button: only the cells its elements use (with a
// cell of floor around them), on a checkered floor, as large as `room` allows. Replaces what
// `holder` held and sets its scale; the board is built `previewHeight` units tall first.
void BuildLevelPreview(rt::Node* holder, const LevelConfig& level, float previewHeight, rt::Vec2 room);

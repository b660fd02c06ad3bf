#pragma once
#include <string>

namespace server {

// Writes `text` as DIR/LevelConfigs_<n>.json with the lowest n not taken (from 1), atomically: a
// temporary file is written and synced, then linked to its name (which fails rather than replace
// an earlier save), and the folder synced. Returns the file's name; throws std::runtime_error.
std::string SaveLevelTable(const std::string& dir, const std::string& text);

}  // namespace server

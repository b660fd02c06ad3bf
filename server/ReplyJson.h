#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "LevelStore.h"

namespace server {

// Appends text as a JSON string literal, quotes included, byte for byte as nlohmann's dump() writes
// it. Throws nlohmann's error for text that is not UTF-8, as dump() does.
void AppendJsonString(std::string& out, std::string_view text);

// The success reply of a level list: {"errno":0,"errmsg":"","data":[...]} with each level's fields,
// the same text nlohmann would write, without building the objects first (the contents dominate).
std::string LevelListReply(const std::vector<LevelRecord>& levels);

}  // namespace server

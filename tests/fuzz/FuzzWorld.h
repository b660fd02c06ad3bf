#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the harnesses share: a quiet headless game world in a scratch data folder.
namespace fuzz {

// Once per process: logs to nowhere, a scratch data folder with its store, a headless engine
// without drawing, links that open nothing, the shipped tables loaded. Undone at exit.
void OpenWorld();

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
std::vector<std::string> Lines(const std::string& text);

}  // namespace fuzz

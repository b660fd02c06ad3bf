#pragma once
#include <functional>
#include <string>

namespace rt {
class Node;
}

// What the level list's two forms share: LevelScene's scrolling grid and CorvaleLevelScene's pages.
namespace level_list {

// The scene either form is shown as.
inline constexpr const char* kSceneName = "LevelScene";
inline constexpr float kTopBarHeight = 120;

// The top bar: back on the left, the title (when not empty), settings on the right (when given).
// Returns the left group.
rt::Node* BuildTopBar(rt::Node* canvas, const std::string& title, std::function<void()> onBack,
                      std::function<void()> onSetting);

}  // namespace level_list

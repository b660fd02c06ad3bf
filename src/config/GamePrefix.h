#pragma once
#include <string>
#include <string_view>

// Resource prefix of the game's views, atlases, sounds and tables.
#define CORVALE_GAME_PREFIX "Corvale/"
inline constexpr const char* kGamePrefix = CORVALE_GAME_PREFIX;

// The atlases the views draw from.
inline constexpr const char* kUIAtlas = CORVALE_GAME_PREFIX "UI";
inline constexpr const char* kSquareAtlas = CORVALE_GAME_PREFIX "SquareUI";
inline constexpr const char* kSkinsAtlas = CORVALE_GAME_PREFIX "SkinsUI";

// The game's resource at `path`: GamePath("Prefabs/NoticeView") is "Corvale/Prefabs/NoticeView".
inline std::string GamePath(std::string_view path) {
  std::string full(kGamePrefix);
  full.append(path);
  return full;
}

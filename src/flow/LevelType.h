#pragma once
#include <array>

// The challenge lists the game server keeps; also the "type" of a level-list request.
enum class LevelType : int {
  MyLevel = 0,
  Recommend = 1,
  LikeSort = 2,
  Newest = 3,
  Relax = 4,
  MostPlayed = 5,
  MostHard = 6,
  Random = 7
};

// The lists anyone may fetch, in the lobby's tab order.
inline constexpr std::array<LevelType, 7> kPublicLevelTypes = {
    LevelType::Recommend,  LevelType::LikeSort, LevelType::Newest, LevelType::Relax,
    LevelType::MostPlayed, LevelType::MostHard, LevelType::Random};

// The member's name ("Newest"), as analytics reports it.
constexpr const char* LevelTypeName(LevelType type) {
  switch (type) {
    case LevelType::MyLevel: return "MyLevel";
    case LevelType::Recommend: return "Recommend";
    case LevelType::LikeSort: return "LikeSort";
    case LevelType::Newest: return "Newest";
    case LevelType::Relax: return "Relax";
    case LevelType::MostPlayed: return "MostPlayed";
    case LevelType::MostHard: return "MostHard";
    case LevelType::Random: return "Random";
  }
  return "None";
}

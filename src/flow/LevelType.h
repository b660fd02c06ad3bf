#pragma once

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

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/LevelConfig.h"

// Plays a level with stakes, as a designer try (no stake limit).
// In the real game scene (the default), headless and fast-forwarded: loads "GameScene" with the
// level, places the stakes through the scene's own touch placement, presses Run and advances the
// game clock until the run has ended. The scene stays loaded afterwards, so callers can look at
// the board; the clock then stands at the end of the frame in which the run ended.
// On the rules back end alone (inScene false): no engine, no scene, the same outcome; element
// kinds come from ConfigMan as loaded.
class LevelRunner {
 public:
  struct Options {
    int64_t frameMicros = 1000000;  // any frame size gives the same outcome
    double maxSeconds = 600;        // game seconds after Run before giving up
    bool inScene = true;            // false: on the rules back end alone
  };
  struct Result {
    bool finished = false;  // the run ended within maxSeconds
    bool won = false;
    double gameSeconds = 0;  // game time from the scene load to the result
    double runSeconds = 0;   // game time from Run to the result
    int64_t runMicros = 0;   // the same in microseconds
    int stakesPlaced = 0;
    // Where the sheep, wolves and rafts stood when the result came, in the level's order.
    struct Piece {
      BrickPos cell;
      bool fell = false;
      bool stopped = false;  // met (or fell): moves no more
    };
    std::vector<Piece> sheep, wolves, rafts;
    // The sheep (level order) at which the result mark stands; -1 without sheep.
    int markSheep = -1;
    // Set when a stake could not be placed or the stakes exceed the level's allowance; the
    // run is played all the same.
    std::string error;
    bool Solved() const { return finished && won && error.empty(); }
  };

  static Result Run(const LevelConfig& level, const std::vector<BrickPos>& stakes, const Options& options);
  static Result Run(const LevelConfig& level, const std::vector<BrickPos>& stakes) {
    return Run(level, stakes, Options{});
  }
  // On the rules back end alone.
  static Result RunRules(const LevelConfig& level, const std::vector<BrickPos>& stakes) {
    Options o;
    o.inScene = false;
    return Run(level, stakes, o);
  }
  // Plays the level with its own solution (its points).
  static Result RunSolution(const LevelConfig& level, const Options& options);
  static Result RunSolution(const LevelConfig& level) { return RunSolution(level, Options{}); }
};

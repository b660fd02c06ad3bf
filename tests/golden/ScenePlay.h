#pragma once
// Plays a recorded case in the real game scene (LevelRunner) and reads its outcome.
#include <string>

#include "GoldenCase.h"
#include "board/LevelRunner.h"

namespace golden {

inline std::vector<Piece> Pieces(const std::vector<LevelRunner::Result::Piece>& from) {
  std::vector<Piece> out;
  for (const auto& p : from) out.push_back({p.cell, p.fell, p.stopped});
  return out;
}

// The outcome of the level with these stakes; `error` is set when the run did not end. The
// scene itself plays: stakes by touch, Run, the run's animation up to the result.
inline Case PlayInScene(int place, const LevelConfig& level, const std::vector<BrickPos>& stakes, std::string& error) {
  LevelRunner::Options inScene;
  inScene.inScene = true;
  LevelRunner::Result r = LevelRunner::Run(level, stakes, inScene);
  Case c;
  c.level = place;
  c.stakes = stakes;
  if (!r.finished) error = "the run did not end";
  c.won = r.won;
  c.runMicros = r.runMicros;
  c.placed = r.stakesPlaced;
  c.sheep = Pieces(r.sheep);
  c.wolves = Pieces(r.wolves);
  c.rafts = Pieces(r.rafts);
  c.markSheep = r.markSheep;
  return c;
}

}  // namespace golden

// The rules alone play every run the game scene recorded, exactly.
#include <gtest/gtest.h>

#include <fstream>

#include "../golden/GoldenCase.h"
#include "RulesTestKit.h"
#include "rules/Run.h"

namespace {

// Runs one board and copies the outcome into the recorded form, so that a played run and a
// recorded one compare with a single !=. place is carried through unchanged, to make the level
// field match.
golden::Case Play(int place, const rules::Board& board, const std::vector<BrickPos>& stakes, rules::RunContext& ctx) {
  const rules::RunResult& r = ctx.Run(board, stakes);
  golden::Case c;
  c.level = place;
  c.stakes = stakes;
  c.won = r.won;
  c.runMicros = r.resultMicros;
  c.placed = r.stakesPlaced;
  for (auto [from, to] : {std::pair{&r.sheep, &c.sheep}, {&r.wolves, &c.wolves}, {&r.rafts, &c.rafts}})
    for (const rules::PieceState& p : *from) to->push_back({p.cell, p.fell, p.stopped});
  c.markSheep = r.markSheep;
  return c;
}

TEST(GoldenRules, PlaysEveryRecordedRunLikeTheScene) {
  std::ifstream in(CORVALE_SOURCE_DIR "/tests/golden/runs.txt");
  ASSERT_TRUE(in);
  std::string error;
  const std::vector<golden::Case> cases = golden::ParseAll(in, error);
  ASSERT_TRUE(error.empty()) << error;
  // A floor on the count, since an empty or cut-off file would otherwise pass with hardly a run
  // compared.
  ASSERT_GT(cases.size(), 1000u);
  const std::vector<LevelConfig> levels = rulestest::ShippedLevels();
  std::vector<rules::Board> boards;
  for (const LevelConfig& l : levels) boards.push_back(rules::Board::FromLevel(l, rulestest::Kinds()));

  // With events, as the scene plays a run, and without, as a solver or a checker does.
  rules::RunContext ctx, quiet;
  quiet.options.recordEvents = false;
  int mismatches = 0;
  for (const golden::Case& want : cases) {
    // Levels are recorded by their place in the shipped list, counted from 1, not by id: level 1
    // is boards[0]. Fatal, to stop before indexing past the end.
    ASSERT_LE(want.level, static_cast<int>(boards.size()));
    for (rules::RunContext* c : {&ctx, &quiet}) {
      const golden::Case got = Play(want.level, boards[want.level - 1], want.stakes, *c);
      EXPECT_TRUE(c->result().finished) << golden::Format(want);
      // Counts every mismatch but prints the first ten.
      if (got != want && ++mismatches <= 10)
        ADD_FAILURE() << (c == &ctx ? "" : "without events\n") << "recorded: " << golden::Format(want)
                      << "\nrules:    " << golden::Format(got);
    }
  }
  // Each case is played by both contexts, hence twice the number of cases.
  EXPECT_EQ(mismatches, 0) << "of " << cases.size() * 2;
}

}  // namespace

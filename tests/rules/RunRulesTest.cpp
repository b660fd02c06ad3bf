// The run on the rules alone: hammering time, targets and tie-breaks, walks, meetings, holes,
// rafts and the end, read from the result and the timed events.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RulesTestKit.h"
#include "rules/Run.h"

namespace {
using namespace rulestest;

// One run with all that is needed to read it afterwards. The events name pieces by number, and
// those numbers index board.pieces, so the board is kept beside them.
struct Played {
  rules::RunResult result;
  std::vector<rules::Event> events;
  rules::Board board;

  // The cells a piece walked through, its start first.
  std::string Trace(WormType type, int n = 0) const {
    // n counts within the pieces of one type; List turns it into the piece number the events use.
    const int piece = board.List(type)[n];
    std::string s = Cell(board.pieces[piece].cell);
    // Walkers report a finished move as Arrived and rafts as RaftStep, so one test serves both.
    // Events after the Result event count too, so a trace may end one cell beyond the cell given
    // in the result.
    for (const rules::Event& e : events)
      if (e.piece == piece && (e.type == rules::EventType::Arrived || e.type == rules::EventType::RaftStep))
        s += Cell(BrickPos{e.to.x, e.to.y});
    return s;
  }
  int Count(rules::EventType type) const {
    int n = 0;
    for (const rules::Event& e : events) n += e.type == type ? 1 : 0;
    return n;
  }
  static std::string Cell(const BrickPos& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
};

// Uses a new context for each call, so no paths are left over from an earlier run. The events are
// copied out because the context ends with the function.
Played Play(const LevelConfig& level, const std::vector<BrickPos>& stakes = {}) {
  Played p{{}, {}, rules::Board::FromLevel(level, Kinds())};
  rules::RunContext ctx;
  p.result = ctx.Run(p.board, stakes);
  p.events = ctx.events();
  return p;
}

// Level stakes laid 24 to a row from row 2 up: number 23 is at (23, 2) and number 24 at (0, 3).
// Even 45 of them reach no higher than row 3, clear of the sheep the hammering test puts at (12,
// 20).
std::vector<BrickConfig> Stakes(int n) {
  std::vector<BrickConfig> bricks;
  for (int i = 0; i < n; ++i) bricks.push_back(B(kWood, i % 24, 2 + i / 24));
  return bricks;
}

// A river across the whole of a row, between the bricks listed before and after it.
std::vector<BrickConfig> RowOfRiver(int row, std::vector<BrickConfig> before, const std::vector<BrickConfig>& after) {
  // A 3-wide river covers one cell on either side of its anchor, so anchors 1, 4 and so on to 22
  // fill columns 0 to 23 without a gap.
  for (int x = 1; x < 24; x += 3) before.push_back(B(kRiverH3, x, row));
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// The walks start 0.1 s after the last stake is hit, and stakes beyond the first 20 add no time: 3
// stakes give 300000 microseconds, while 20, 21 and 45 all give 2000000.
TEST(RunRules, HammeringTimeDecidesWhenTheWalksStart) {
  // With neither grass nor wolves the run is won the moment the walks start.
  const struct {
    int stakes;
    int64_t start;
  } cases[] = {{0, 0}, {3, 300000}, {20, 2000000}, {21, 2000000}, {45, 2000000}};
  for (const auto& c : cases) {
    auto bricks = Stakes(c.stakes);
    bricks.push_back(B(kSheep, 12, 20));
    Played p = Play(Level(bricks));
    EXPECT_TRUE(p.result.finished && p.result.won) << c.stakes;
    EXPECT_EQ(p.result.resultMicros, c.start) << c.stakes << " stakes";
    EXPECT_EQ(p.Count(rules::EventType::StakeHit), c.stakes);
  }
  // Batches of 20 start together: the first stake of each batch is hit at 0, the second 0.1 s on.
  Played p = Play(Level(Stakes(45)));
  // Kept in event order, which the comparison below relies on. 45 stakes make batches of 20, 20
  // and 5, so the first five moments have three hits and the other fifteen have two.
  std::vector<int64_t> hits;
  for (const rules::Event& e : p.events)
    if (e.type == rules::EventType::StakeHit) hits.push_back(e.micros);
  ASSERT_EQ(hits.size(), 45u);
  EXPECT_EQ((std::vector<int64_t>(hits.begin(), hits.begin() + 6)),
            (std::vector<int64_t>{0, 0, 0, 100000, 100000, 100000}));
  // The twentieth stake of a full batch comes 19 gaps of 0.1 s after its first.
  EXPECT_EQ(hits.back(), 1900000);
}

// Each case pins both the outcome and the exact path, since a changed tie-break can move a piece
// elsewhere and still end the same way. Note the tied grasses: with two in all the later one is
// taken, with four the earlier of the nearest two, so a plain "first wins" or "last wins" rule
// would break one of the cases.
TEST(RunRules, WalksMeetingsHolesAndRafts) {
  const struct {
    const char* name;
    LevelConfig level;
    // The player's stakes, handed to the run; stakes that belong to the level are kWood bricks in
    // level instead.
    std::vector<BrickPos> stakes;
    bool won;
    // The first piece of this type is the one whose path is compared.
    WormType traced;
    std::string trace;
  } cases[] = {
      {"no grass: a wolf with a way reaches the sheep",
       Level({B(kSheep, 10, 6), B(kWolf, 5, 6)}),
       {},
       false,
       WormType::Wolf,
       "(5,6)(6,6)(7,6)(8,6)(9,6)(10,6)"},
      {"a fenced sheep: the wolf stops diagonally next to it",
       Level({B(kSheep, 10, 6), B(kWolf, 5, 6)}),
       {{9, 6}, {11, 6}, {10, 5}, {10, 7}},
       true,
       WormType::Wolf,
       "(5,6)(6,6)(7,6)(8,6)(8,5)(9,5)"},
      {"no way to grass: the sheep fails where it got closest",
       Level({B(kSheep, 10, 4), B(kGrass, 10, 12), B(kRiverH3, 10, 8), B(kRiverH3, 7, 8), B(kRiverH3, 13, 8),
              B(kRiverH3, 4, 8), B(kRiverH3, 16, 8), B(kRiverH3, 1, 8), B(kRiverH3, 19, 8), B(kRiverH3, 22, 8)}),
       {},
       false,
       WormType::Sheep,
       "(10,4)(10,5)(10,6)(10,7)"},
      {"two grasses at equal distance: the second of two",
       Level({B(kSheep, 10, 10), B(kGrass, 8, 10), B(kGrass, 12, 10)}),
       {},
       true,
       WormType::Sheep,
       "(10,10)(11,10)(12,10)"},
      {"four grasses, the nearest two tied: the earlier",
       Level({B(kSheep, 10, 10), B(kGrass, 8, 10), B(kGrass, 12, 10), B(kGrass, 10, 16), B(kGrass, 10, 3)}),
       {},
       true,
       WormType::Sheep,
       "(10,10)(9,10)(8,10)"},
      {"a sheep steps into the cell the wolf leaves: they meet",
       Level({B(kSheep, 10, 10), B(kGrass, 5, 10), B(kWolf, 9, 10)}),
       {},
       false,
       WormType::Sheep,
       "(10,10)(9,10)"},
      {"a sheep walks into a hole",
       Level({B(kSheep, 10, 10), B(kGrass, 14, 10), B(kHole, 12, 10)}),
       {},
       false,
       WormType::Sheep,
       "(10,10)(11,10)(12,10)"},
      {"a wolf falls on its way and never counts",
       Level({B(kSheep, 10, 10), B(kWolf, 6, 10), B(kHole, 8, 10)}),
       {},
       true,
       WormType::Wolf,
       "(6,10)(7,10)(8,10)"},
      {"a wolf rides the raft up its river",
       Level({B(kRiverV5, 10, 12), B(kRaft, 10, 10), B(kWolf, 10, 9), B(kSheep, 10, 16)}),
       {},
       false,
       WormType::Raft,
       "(10,10)(10,11)(10,12)(10,13)(10,14)"},
      {"a bridge carries the way over a river, listed before it",
       Level(RowOfRiver(10, {B(kBridgeH, 10, 10)}, {B(kSheep, 10, 8), B(kGrass, 10, 12)})),
       {},
       true,
       WormType::Sheep,
       "(10,8)(10,9)(10,10)(10,11)(10,12)"},
      {"a bridge carries the way over a river, listed after it",
       Level(RowOfRiver(10, {B(kSheep, 10, 8), B(kGrass, 10, 12)}, {B(kBridgeH, 10, 10)})),
       {},
       true,
       WormType::Sheep,
       "(10,8)(10,9)(10,10)(10,11)(10,12)"},
      {"stones are walked over",
       Level({B(kSheep, 3, 1), B(kGrass, 3, 5), B(kStone, 3, 3)}),
       {},
       true,
       WormType::Sheep,
       "(3,1)(3,2)(3,3)(3,4)(3,5)"},
      {"the level's own stakes block the way",
       Level({B(kSheep, 3, 1), B(kGrass, 3, 5), B(kWood, 3, 3)}),
       {},
       true,
       WormType::Sheep,
       "(3,1)(3,2)(2,2)(2,3)(2,4)(3,4)(3,5)"},
      {"a raft on dry land is walked over",
       Level({B(kRaft, 5, 5), B(kSheep, 3, 5), B(kGrass, 8, 5), B(kRiverV3, 20, 20)}),
       {},
       true,
       WormType::Sheep,
       "(3,5)(4,5)(5,5)(6,5)(7,5)(8,5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Played p = Play(c.level, c.stakes);
    EXPECT_TRUE(p.result.finished);
    EXPECT_EQ(p.result.won, c.won);
    EXPECT_EQ(p.Trace(c.traced), c.trace);
  }
}

TEST(RunRules, MeetingsFallsAndEndsAreReported) {
  // Swapping cells: the sheep arrives first and meets the wolf still on its cell; the run is
  // decided at once, and the wolf's own step ends after the result.
  Played met = Play(Level({B(kSheep, 10, 10), B(kGrass, 5, 10), B(kWolf, 9, 10)}));
  // Fatal, because the next line reads the first meeting.
  ASSERT_EQ(met.result.meetings.size(), 1u);
  // With no stakes the walks start at 0, and one step takes 100000 microseconds.
  EXPECT_EQ(met.result.meetings[0].micros, 100000);
  EXPECT_EQ(met.result.sheep[0], (rules::PieceState{{9, 10}, false, true}));
  // The wolf is still counted on the cell it was leaving, although its trace below goes on to (10,
  // 10).
  EXPECT_EQ(met.result.wolves[0], (rules::PieceState{{9, 10}, false, true}));
  EXPECT_EQ(met.result.markSheep, 0);
  // The event list does not end with the Result event: a step already under way is still played
  // out.
  EXPECT_EQ(met.events.back().type, rules::EventType::Arrived);
  EXPECT_EQ(met.Trace(WormType::Wolf), "(9,10)(10,10)");

  // A wolf stepping into the cell its sheep has just left does not meet it.
  Played apart = Play(Level({B(kSheep, 10, 10), B(kGrass, 16, 10), B(kWolf, 9, 10)}));
  // The first 13 characters are exactly the start and one step, "(9,10)" and "(10,10)"; how the
  // chase goes on is left open.
  EXPECT_EQ(apart.Trace(WormType::Wolf).substr(0, 13), "(9,10)(10,10)");
  // Both first steps end at 100000, so a meeting at that moment would mean the cell the sheep left
  // was still taken as its own. A later meeting is allowed, as the wolf keeps following.
  EXPECT_TRUE(apart.result.meetings.empty() || apart.result.meetings[0].micros > 100000);
  // Guards against a run in which nothing happens, which would satisfy the line above.
  EXPECT_GE(apart.Count(rules::EventType::ReachedGrass) + apart.Count(rules::EventType::Met), 1);

  Played fell = Play(Level({B(kSheep, 10, 10), B(kGrass, 14, 10), B(kHole, 12, 10)}));
  EXPECT_EQ(fell.result.sheep[0], (rules::PieceState{{12, 10}, true, true}));
  EXPECT_EQ(fell.Count(rules::EventType::Fell), 1);
  EXPECT_EQ(fell.Count(rules::EventType::SheepFailed), 1);
  // Two steps of 100000 each, from column 10 to the hole in column 12; the fall itself adds no
  // time to the result.
  EXPECT_EQ(fell.result.resultMicros, 200000);

  // Grass and a wolf but no sheep: nothing to save, won as the walks start.
  Played empty = Play(Level({B(kGrass, 3, 3), B(kWolf, 8, 8)}));
  EXPECT_TRUE(empty.result.won);
  EXPECT_EQ(empty.result.resultMicros, 0);
  // markSheep is an index into the result's sheep, as the 0 in the first case shows, and -1 when
  // there is none to mark.
  EXPECT_EQ(empty.result.markSheep, -1);
}

// Applying the moves up to the Result event gives the cells of the result, in every recorded case.
TEST(RunRules, EventsReplayToTheResult) {
  const std::vector<LevelConfig> levels = ShippedLevels();
  rules::RunContext ctx;
  int moves = 0, rides = 0, falls = 0, fights = 0;
  for (const LevelConfig& level : levels) {
    const rules::Board board = rules::Board::FromLevel(level, Kinds());
    // Plays the solution and then the bare board, so that wins and losses both come up. A level
    // without points is played bare twice.
    for (const std::vector<BrickPos>& stakes :
         {level.points.value_or(std::vector<BrickPos>{}), std::vector<BrickPos>{}}) {
      const rules::RunResult& r = ctx.Run(board, stakes);
      // Has room for the added stakes after the board's own pieces; just the board's pieces are
      // given a start cell below.
      std::vector<BrickPos> at(board.pieces.size() + stakes.size());
      std::vector<bool> fellAt(at.size(), false);
      for (size_t i = 0; i < board.pieces.size(); ++i) at[i] = board.pieces[i].cell;
      for (const rules::Event& e : ctx.events()) {
        // Moves that finish after the result would carry pieces past the cells the result reports,
        // as with the wolf in the swapped-cells case above.
        if (e.type == rules::EventType::Result) break;
        if (e.type == rules::EventType::Step || e.type == rules::EventType::RaftStep) {
          // A move has to begin where the last one left the piece, so a lost or doubled event
          // shows up here and not merely in the final cells.
          EXPECT_EQ(at[e.piece], (BrickPos{e.from.x, e.from.y}));
        }
        // A walker's move is two events, Step at its start and Arrived at its end, and the cell
        // changes on the second. A RaftStep is both at once, so it is checked above and applied
        // here.
        if (e.type == rules::EventType::Arrived || e.type == rules::EventType::RaftStep) {
          at[e.piece] = {e.to.x, e.to.y};
          (e.type == rules::EventType::Arrived ? moves : rides)++;
        }
        if (e.type == rules::EventType::Fell) fellAt[e.piece] = true, ++falls;
        if (e.type == rules::EventType::Met) ++fights;
      }
      // The result lists its sheep in the order of board.List, so entry i there is piece
      // List(Sheep)[i]; wolves and rafts below follow the same rule.
      for (size_t i = 0; i < r.sheep.size(); ++i) {
        EXPECT_EQ(at[board.List(WormType::Sheep)[i]], r.sheep[i].cell) << "level " << level.id;
        EXPECT_EQ(fellAt[board.List(WormType::Sheep)[i]], r.sheep[i].fell) << "level " << level.id;
      }
      for (size_t i = 0; i < r.wolves.size(); ++i) EXPECT_EQ(at[board.List(WormType::Wolf)[i]], r.wolves[i].cell);
      for (size_t i = 0; i < r.rafts.size(); ++i) EXPECT_EQ(at[board.List(WormType::Raft)[i]], r.rafts[i].cell);
    }
  }
  // With no events at all, levels where nothing moves would still agree. These floors make sure
  // the shipped levels exercise each kind of event, so replacing levels can trip them without any
  // change to the rules.
  EXPECT_GT(moves, 1000);
  EXPECT_GT(rides, 10);
  EXPECT_GT(falls, 5);
  EXPECT_GT(fights, 30);
}

// Contexts share nothing: the same runs on four threads end as on one, and reusing paths changes
// no outcome.
TEST(RunRules, ParallelRunsAndPathReuseChangeNothing) {
  const std::vector<LevelConfig> levels = ShippedLevels();
  std::vector<rules::Board> boards;
  for (const LevelConfig& l : levels) boards.push_back(rules::Board::FromLevel(l, Kinds()));
  // Numbers two runs per level: below levels.size() the full solution, from there on the same
  // level with its last stake taken away, which gives the wolves and sheep more varied ends.
  auto play = [&](size_t i, rules::RunContext& ctx) {
    const LevelConfig& l = levels[i % levels.size()];
    std::vector<BrickPos> stakes = l.points.value_or(std::vector<BrickPos>{});
    if (i >= levels.size() && !stakes.empty()) stakes.pop_back();
    const rules::RunResult& r = ctx.Run(boards[i % levels.size()], stakes);
    // A digest of the run as text: won, time, the first wolf's cell or -1,-1 without wolves, and
    // the number of events, so an extra or missing event counts as a difference too.
    return std::to_string(r.won) + " " + std::to_string(r.resultMicros) + " " +
           std::to_string(r.wolves.empty() ? -1 : r.wolves[0].cell.x) + "," +
           std::to_string(r.wolves.empty() ? -1 : r.wolves[0].cell.y) + " " + std::to_string(ctx.events().size());
  };
  const size_t n = levels.size() * 2;
  std::vector<std::string> alone(n), together(n), fresh(n);
  // one goes through all runs in turn, while each thread's context sees every fourth; anything
  // carried over from one run to the next would make their texts differ.
  rules::RunContext one, uncached;
  uncached.options.reusePaths = false;
  int64_t reused = 0, searches = 0;
  for (size_t i = 0; i < n; ++i) {
    alone[i] = play(i, one);
    reused += one.result().reused;
    searches += one.result().searches;
    fresh[i] = play(i, uncached);
    // Confirms the option really turns reuse off; otherwise the comparison with fresh would prove
    // nothing.
    EXPECT_EQ(uncached.result().reused, 0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      rules::RunContext ctx;
      // Thread 1 takes runs 1, 5, 9 and so on. No two threads write the same element and the
      // vector keeps its size, so no lock is needed.
      for (size_t i = t; i < n; i += 4) together[i] = play(i, ctx);
    });
  // The texts may be read only after all threads have ended.
  for (auto& th : threads) th.join();
  EXPECT_EQ(together, alone);
  EXPECT_EQ(fresh, alone);
  // Asks for more than one reuse in ten searches, so that equal results are not due to reuse
  // hardly ever happening.
  EXPECT_GT(reused * 10, searches);  // stuck wolves ask the same again and again
}

}  // namespace

namespace {

// A stake on a cell that no search of a run expanded, nor beside one, leaves that run as it was
// (only hammering may take 0.1 s longer): what a solver may prune by.
TEST(RunRules, StakesAwayFromTheSearchedCellsChangeNothing) {
  rules::RunContext ctx;
  ctx.options.recordEvents = false;
  int tried = 0;
  for (const LevelConfig& level : ShippedLevels()) {
    const rules::Board board = rules::Board::FromLevel(level, Kinds());
    std::vector<BrickPos> partial = level.points.value_or(std::vector<BrickPos>{});
    // One stake short of the solution, so the run differs from both the bare board and the solved
    // one.
    if (!partial.empty()) partial.pop_back();
    for (const std::vector<BrickPos>& stakes : {std::vector<BrickPos>{}, partial}) {
      // A copy, because the same context runs again below while these values are still being
      // compared.
      const rules::RunResult before = ctx.Run(board, stakes);
      // The four neighbours count as well: an expanded cell looks at them, so a stake there could
      // change the search without its own cell having been expanded.
      auto nearSearched = [&](int x, int y) {
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (before.searched.Has(x + dx, y + dy)) return true;
        return false;
      };
      int here = 0;
      for (int x = 0; x < board.width && here < 4; ++x)
        for (int y = 0; y < board.height && here < 4; ++y) {
          // Taking cells whose x + y divides by 3 spreads the samples and keeps the number of runs
          // down; at most four are tried for each set of stakes.
          if (!board.IsFree({x, y}) || nearSearched(x, y) || (x + y) % 3 != 0) continue;
          std::vector<BrickPos> more = stakes;
          more.push_back({x, y});
          const rules::RunResult& after = ctx.Run(board, more);
          // A stake the run did not place says nothing about the rule, so it is passed over and
          // not counted.
          if (after.stakesPlaced != before.stakesPlaced + 1) continue;
          // The extra stake costs one gap while the first batch has room and nothing after that:
          // from 3 stakes to 4 the shift is 100000, from 20 to 21 it is 0.
          const int64_t shift =
              (std::min(before.stakes + 1, rules::kHammerBatch) - std::min(before.stakes, rules::kHammerBatch)) *
              rules::kHammerGapMicros;
          EXPECT_EQ(after.won, before.won) << "level " << level.id << " stake (" << x << ", " << y << ")";
          EXPECT_EQ(after.resultMicros, before.resultMicros + shift);
          EXPECT_EQ(after.sheep, before.sheep);
          EXPECT_EQ(after.wolves, before.wolves);
          EXPECT_EQ(after.rafts, before.rafts);
          ++here;
          ++tried;
        }
    }
  }
  // Shows that enough stakes got past the filters above; with none tried the test would pass
  // without checking anything.
  EXPECT_GT(tried, 200);
}

}  // namespace

// Two of the four bricks are dropped, and each adds one entry to skipped. What remains is the
// sheep at (3, 3) with an open row to the grass at (8, 3) and no wolf, so the run is won.
TEST(RunRules, BricksOffTheBoardAreLeftOutAndTheRunStillPlays) {
  // A hostile file: walkers anchored outside the 24 x 24 storage, beside a sheep that reaches grass.
  const LevelConfig level = Level({B(kWolf, -5, 30), B(kSheep, 2147483647, 3), B(kSheep, 3, 3), B(kGrass, 8, 3)});
  std::vector<std::string> skipped;
  const rules::Board board = rules::Board::FromLevel(level, Kinds(), &skipped);
  EXPECT_EQ(skipped.size(), 2u);
  EXPECT_EQ(board.List(WormType::Wolf).size(), 0u);
  EXPECT_EQ(board.List(WormType::Sheep).size(), 1u);
  // Play builds its own board without asking for the skipped list, so leaving bricks out does not
  // depend on that argument.
  EXPECT_TRUE(Play(level).result.won);
}

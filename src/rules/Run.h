#pragma once
#include <cstdint>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/Board.h"
#include "rules/PathFinder.h"
#include "rules/Regions.h"
#include "rules/TargetSort.h"

namespace rules {

// Game time of the run, in microseconds from the press of Run.
constexpr int64_t kStepMicros = 100000;           // one step, and every wait of the run
constexpr int kHammerBatch = 20;                  // stakes hammered one after another in a batch
constexpr int64_t kHammerGapMicros = 100000;      // between two hits of a batch
constexpr int64_t kHammeredAfterMicros = 500000;  // a hit stake shows its hammered picture
constexpr int64_t kEffectMicros = 1000000;        // hammer, drop animations: removed after

// What happened, in the order it happened. Pieces are indices into Board::pieces (the level's
// bricks, then the player's stakes in placement order).
enum class EventType : uint8_t {
  StakeHit,      // piece (a stake) at `to` is hit: hammer shown for kEffectMicros, hammered picture
                 // kHammeredAfterMicros later
  WalksStart,    // hammering is over; rafts know their lanes, walkers set off
  Step,          // piece moves from -> to in kStepMicros (a move tween beginning now); it draws
                 // at row to.y from now on
  Arrived,       // piece now stands on `to` (a Step's end: its cell for meetings and holes)
  RaftStep,      // piece (a raft) carries its rider from -> to in kStepMicros
  Met,           // piece (a wolf) and other (a sheep) fight; `to` is where the wolf is drawn
  Fell,          // piece fell into other (a hole) at `to`: the hole shows filled, the piece is
                 // hidden and its drop animation plays there for kEffectMicros
  SheepFailed,   // piece (a sheep) did not reach grass or fell: its die animation
  ReachedGrass,  // piece (a sheep) ended its walk on the anchor cell of other (a grass)
  Result,        // the run is decided: other is 1 for a win, 0 for a fail
};

struct Event {
  int64_t micros = 0;
  EventType type = EventType::Step;
  int32_t piece = -1;
  int32_t other = -1;
  Cell from;
  Cell to;
};

struct PieceState {
  BrickPos cell;
  bool fell = false;
  bool stopped = false;  // met or fell: moves no more
  bool operator==(const PieceState&) const = default;
};

struct Meeting {
  int32_t wolf = -1;  // pieces
  int32_t sheep = -1;
  int64_t micros = 0;
};

struct RunResult {
  bool finished = false;  // decided within RunOptions::maxMicros
  bool won = false;
  int64_t resultMicros = 0;      // Run to the result
  int64_t walksStartMicros = 0;  // Run to the end of hammering
  int64_t settledMicros = 0;     // Run to the last move's end (walks may go on after the result)
  int stakes = 0;                // stakes on the board, the level's own included
  int stakesPlaced = 0;          // of the extra stakes given to Run, those the board took
  // As they stood at the result, in the level's order.
  std::vector<PieceState> sheep, wolves, rafts;
  std::vector<Meeting> meetings;  // every fight, in order
  // The sheep (level order) at which the result mark stands: the first of the board's sheep
  // list, for a fail its first stopped sheep; -1 without sheep.
  int markSheep = -1;
  // For pruning a search over stake sets: a stake on a cell that is not in `searched` (the cells
  // the path searches expanded) changes no search of this run, and so not its outcome. With
  // stopWhenLost, a lost run's cells a stake must take to change the loss.
  CellSet searched;
  CellSet walked;        // cells a walker stood on
  int64_t searches = 0;  // path searches made
  int64_t reused = 0;    // searches answered from an earlier identical one
};

// One path search of a run, as the game has always asked it: for every target of every choice.
struct SearchQuery {
  PassGrid grid;
  Cell from, to;
  bool trackFail = false;
  bool reused = false;  // answered without a search (an identical earlier one, or it could not matter)
};

struct RunOptions {
  bool recordEvents = true;  // without, the hunts that end a run are played to their ends at once
  // Answer a search from an identical earlier one of the same run (same walker cell, target
  // cell and grid), and skip those that cannot change the choice (a target no nearer than the
  // best path, or unreachable after a failed search); a failed search's closest approach is found
  // from what the walker's region reaches. Off only to measure what that saves.
  bool reusePaths = true;
  int64_t maxMicros = 600 * 1000000LL;  // game time after Run before giving up
  // End the run the moment its loss is certain: a wolf reached a sheep, a sheep failed or fell,
  // or (on boards without raft lanes) a sheep has no way to grass or a hunting wolf a whole path
  // clear of holes. The result is then a fail at that moment without walker cells, and
  // `searched` holds only the cells a stake must take to change that. For a solver.
  bool stopWhenLost = false;
  // When set, every search is appended here (for measuring the path finder on real queries).
  std::vector<SearchQuery>* searchLog = nullptr;
};

// Plays runs, one after another, reusing its buffers: after the first few runs nothing is
// allocated. One per thread; contexts share nothing.
class RunContext {
 public:
  RunOptions options;

  RunContext();
  ~RunContext();
  RunContext(RunContext&&) noexcept;
  RunContext& operator=(RunContext&&) noexcept;
  // Plays the board as laid out (with any stakes already placed on it).
  const RunResult& Run(const Board& board) { return Run(board, nullptr, 0); }
  // The same with extra stakes placed first in order, without limit; cells off the level or taken
  // are skipped (RunResult::stakesPlaced counts the others).
  const RunResult& Run(const Board& board, const BrickPos* stakes, int count);
  const RunResult& Run(const Board& board, const std::vector<BrickPos>& stakes) {
    return Run(board, stakes.data(), static_cast<int>(stakes.size()));
  }

  const RunResult& result() const { return result_; }
  const std::vector<Event>& events() const { return events_; }

 private:
  struct Walker;
  struct RaftState;
  struct Walk;
  struct Pending;
  struct CacheEntry;
  enum class Purpose : uint8_t;
  enum class Action : uint8_t;
  struct Choice {
    bool searched = false;
    int target = -1;  // walker (sheep) or grass slot
    int length = 0;   // path cells in the walk's buffer; 0 for none
  };

  void Setup(const Board& board, const BrickPos* stakes, int count);
  void Hammer();
  void StartWalks();
  void AssignRafts();
  void BuildGrids();

  Choice Choose(int walker, bool grassTargets, Cell* path);
  int Search(Cell src, Cell dst, bool trackFail, bool& success, Cell* path);
  int SearchOnce(Cell src, Cell dst, bool trackFail, bool& success, Cell* path);
  // Whether a free cell stands in a small region no lane borders (Regions::Sealed).
  bool FencedIn(Cell c);
  // The closest approach of a search from src, a cell of the region, that cannot reach dst.
  PathFinder::Result Approach(Cell src, Cell dst, int region, const Regions::Reach& reach, Cell* path);
  double Distance(int walker, bool grassTarget, int target) const;

  void Schedule(int walker, Action action);
  void StartWalk(int walker, Purpose purpose, const Choice& choice, int moveCount);
  void WalkLoop(int walker);
  void StepDone(int walker);
  void FinishWalk(int walker);
  void EndWalk(int walker);
  void RaftFollow(Cell from, Cell to);  // a walker steps onto a lane cell a raft may move to
  bool CheckDrop(int walker, Cell at);
  bool Meet(int wolf, int sheep);
  Cell DrawnCell(int walker) const;

  void SheepWalk(int sheep);
  void WolfTurns();
  void WolfTurn(int wolf);
  void Hunts();
  void Hunt(int wolf);
  void FinishHunts();
  bool HasMovingWolf() const;
  void AllMoveEnd();
  void LossCertain(const CellSet& reads);
  bool PathHasHole(int walker) const;
  bool ShortestPathsAvoidHoles(Cell from, Cell to, int steps);
  void Emit(EventType type, int piece, int other, Cell from, Cell to) {
    if (options.recordEvents) events_.push_back(Event{now_, type, piece, other, from, to});
  }

  const Board* board_ = nullptr;
  RunResult result_;
  std::vector<Event> events_;
  PathFinder finder_;

  // Run state.
  int64_t now_ = 0;
  std::vector<Walker> walkers_;  // sheep first, then wolves, in level order
  int sheepCount_ = 0;
  std::vector<int> sheepOrder_;  // the board's sheep list, re-sorted by every wolf's choice
  std::vector<int> grassOrder_;  // grass slots, re-sorted by every sheep's choice
  std::vector<int32_t> grassPiece_;
  std::vector<Cell> grassCell_;
  std::vector<RaftState> rafts_;
  std::vector<Walk> walks_;     // one per walker: a walker walks one walk at a time
  std::vector<Cell> paths_;     // kCells per walker
  std::vector<Pending> queue_;  // a ring; every wait is one step long, so due times come in order
  size_t queueHead_ = 0;
  size_t queued_ = 0;
  std::vector<KeyedTarget> keys_;
  struct Stake {
    int32_t piece;
    Cell cell;
    int32_t order;
  };
  std::vector<Stake> stakes_;    // the extra ones the board takes, in placement order
  std::vector<Stake> hammered_;  // every stake, in the order they are hit
  Cell* scratch_[3] = {};        // search buffers: the current, the best, the fallback
  PassGrid grid_;
  std::array<uint8_t, kCells> raftMap_;
  CellSet extraStakes_;
  int extraCount_ = 0;
  uint32_t gridVersion_ = 0;
  Regions regions_;                 // of the grid's free cells, which stay free for the whole run
  bool lanes_ = false;              // the grid has raft lanes
  uint32_t lastFindVersion_ = ~0u;  // the grid version of the path finder's last search
  bool wolfSearchedSheep_ = false;
  bool sheepSearchedGrass_ = true;
  bool decided_ = false;
  // With stopWhenLost: the loss is certain, and lossReads_ holds the cells a stake must take to
  // change that; watchLoss_ while the board has no raft lanes (see LossCertain).
  bool lossCertain_ = false;
  bool watchLoss_ = false;
  CellSet lossReads_;
  std::array<int16_t, kPaddedCells> floodFrom_, floodTo_, floodQueue_;
  struct HuntEnd {
    int64_t due;
    int32_t walker;
    int32_t last;  // the path cell the walk ends on; -1 for a walk without a step
  };
  std::vector<HuntEnd> huntEnds_;
  int searchCount_ = 0;
  int searchSheepCount_ = 0;
  int pendingWolfTurns_ = 0;

  // Searches already made in this run, by (source, destination, grid version).
  std::vector<CacheEntry> cache_;
  std::vector<Cell> cachePaths_;
  size_t cachePathsUsed_ = 0;
  int cacheUsed_ = 0;
  uint32_t cacheGen_ = 0;
};

// One run of a level with stakes, for callers that play a level once: lays out the board and
// places the stakes without limit.
RunResult RunLevel(const LevelConfig& level, const KindTable& kinds, const std::vector<BrickPos>& stakes,
                   std::vector<Event>* events = nullptr);

}  // namespace rules

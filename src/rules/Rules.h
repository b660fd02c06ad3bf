#pragma once
// The puzzle's rules as plain data and functions: no drawing, no engine, no I/O. Links only the
// standard library and the plain config records (LevelConfig, ElementDetailConfig).
//
// State
//   KindTable      the element table (ElementDetailConfig records): type, footprint, drawing offset.
//   Board          a level laid out: pieces (the level's bricks in file order, then the player's
//                  stakes in placement order), which piece covers each cell, the pieces per kind,
//                  the grid a path search sees and the holes. Board::FromLevel(level, kinds). Keep the KindTable alive
//                  as long as its boards.
//   Stakes.h       placing: CheckStake / PlaceStake (the cell must be on the level and free, then
//                  the allowance), RemovePlacedStake for undo, StakesWithinAllowance.
//   LevelValidator ValidateLevel(level, kinds): every fault of a level's data, as clear messages.
//
// Running
//   RunContext ctx;                  // one per thread; reuses its buffers run after run
//   const RunResult& r = ctx.Run(board, stakes);
//   r.won, r.resultMicros            // the decision and its game time from the press of Run
//   r.sheep / wolves / rafts         // cells at the result, level order; fell / stopped
//   r.meetings, r.markSheep          // who fought whom; where the result mark stands
//   ctx.events()                     // every timed event (Run.h: EventType), in order
// The run is the game's: hammering in batches of 20 (0.1 s a stake), then sheep walk to the
// nearest grass while each wolf takes one step per 0.1 s towards its nearest sheep, then the
// wolves hunt along whole paths; rafts, holes and meetings as the board has always played them.
// Time is integer microseconds, every wait one step (kStepMicros); nothing reads a clock.
// A view can replay a run from the events alone: StakeHit, WalksStart, Step and RaftStep (0.1 s
// move tweens beginning at the event's time; Arrived at their end), Met, Fell, SheepFailed,
// ReachedGrass, Result. Walks
// may go on after the Result event; RunResult::settledMicros is the last move's end.
//
// For a solver
//   ctx.options.recordEvents = false;       // the result only
//   ctx.Run(board, cells, count);           // extra stakes without copying the board
//   r.searched                              // cells the path searches expanded: a stake on
//                                           // any other cell changes nothing
//   ctx.options.stopWhenLost = true;        // stop once the loss is certain; r.searched then
//                                           // holds only the cells that could change it
//   Solver solver;                          // Solver.h: on every core
//   solver.Solve(board).minimum / .cells    // the fewest stakes that win, proven minimal
// A search is made once per run for a given walker cell, target cell and grid: a walker that
// stands still, or asks again for the same target, reuses the path already found. Once the
// walker's region of free cells is known (Regions.h: from the start on a board without raft
// lanes; else once a search from it has failed, or its target stands fenced in a small region of
// its own), a target outside what the region reaches fails without a search, and its closest
// approach is found without expanding the whole region.
// Contexts share nothing, so runs go on in parallel threads.
#include "rules/Board.h"
#include "rules/LevelValidator.h"
#include "rules/PathFinder.h"
#include "rules/Run.h"
#include "rules/Solver.h"
#include "rules/Stakes.h"

/*
 * Judges a painted board in two stages: a scan for a sheep that answers at once, then a stake
 * search run as a background job. Each check carries the generation number current at its start,
 * and Cancel raises that number, so an answer with an old one is dropped on arrival. Solve and
 * Quick are static and read only their arguments, which lets the search run off the main thread.
 */
#include "editor/LiveCheck.h"

#include "config/ConfigMan.h"
#include "rules/Board.h"
#include "rules/Solver.h"
#include "runtime/Localization.h"

void LiveCheck::Check(const LevelConfig& level) {
  // Cancel has to come first because it raises the generation: from 4 to 5, say. The new job then
  // carries 5, and an answer still holding 4 is refused.
  Cancel();
  const int generation = *generation_;
  std::weak_ptr<int> current = generation_;
  // The work gets copies: the table and the level as they are now. A cancelled job's answer never
  // runs, and this object cancels its job when it goes, so an answer that runs finds it alive.
  std::vector<ElementDetailConfig> elements = ConfigMan::Instance()->wormDetailConfigs;
  job_ = rt::Background::Start([this, level, elements = std::move(elements), generation,
                                current](const std::atomic<bool>& cancelled) -> std::function<void()> {
    Answer answer = Solve(level, elements, &cancelled);
    // A cancelled search may have stopped partway, so its result says nothing about the board.
    if (cancelled) return nullptr;
    return [this, answer = std::move(answer), generation, current] {
      std::shared_ptr<int> now = current.lock();
      if (!now || *now != generation) return;
      // Cleared before the callback, so busy() is already false inside it and a Check started from
      // there has no finished job to cancel.
      job_ = 0;
      if (onAnswer_) onAnswer_(answer);
    };
  });
}

void LiveCheck::Cancel() {
  if (job_) rt::Background::Cancel(job_);
  job_ = 0;
  ++*generation_;
}

LiveCheck::Answer LiveCheck::Solve(const LevelConfig& level, const std::vector<ElementDetailConfig>& elements,
                                   const std::atomic<bool>* cancel) {
  if (std::optional<Answer> quick = Quick(level, elements)) return *quick;
  Answer answer;
  const rules::KindTable kinds(elements);
  LevelConfig playable = level;
  // The search limit replaces the level's own stake count, so the answer does not depend on it.
  playable.woodCount = kMaxStakes;
  playable.points.reset();
  const rules::Board board = rules::Board::FromLevel(playable, kinds);
  rules::Solver solver(kThreads);
  rules::SolveOptions options;
  options.maxStakes = kMaxStakes;
  options.maxNodes = kMaxNodes;
  options.cancel = cancel;
  const rules::SolveResult r = solver.Solve(board, options);
  // A minimum of 0 is a win without stakes. A negative one means no winning set was found, and
  // gaveUp then tells a search cut short from a completed one.
  if (r.minimum == 0) {
    answer.state = State::TooEasy;
  } else if (r.minimum > 0) {
    answer.state = State::Solvable;
    answer.stakes = r.minimum;
    answer.cells = r.cells;
  } else if (r.gaveUp) {
    answer.state = State::TooHard;
  } else {
    answer.state = State::Unstoppable;
  }
  return answer;
}

std::optional<LiveCheck::Answer> LiveCheck::Quick(const LevelConfig& level,
                                                  const std::vector<ElementDetailConfig>& elements) {
  for (const BrickConfig& b : level.bricks)
    for (const ElementDetailConfig& e : elements)
      if (e.id == b.id && e.type == WormType::Sheep) return std::nullopt;
  Answer answer;
  answer.state = State::NoSheep;
  return answer;
}

std::string LiveCheck::Text(const Answer& a) {
  switch (a.state) {
    case State::Checking: return rt::Localization::Get("create_check_checking");
    case State::NoSheep: return rt::Localization::Get("create_check_no_sheep");
    case State::TooEasy: return rt::Localization::Get("create_check_too_easy");
    case State::Solvable:
      return a.stakes == 1 ? rt::Localization::Get("create_check_one_stake")
                           : rt::Localization::Format("create_check_stakes", a.stakes);
    case State::Unstoppable: return rt::Localization::Get("create_check_unstoppable");
    case State::TooHard: return rt::Localization::Get("create_check_too_hard");
  }
  return "";
}

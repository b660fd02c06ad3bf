#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "runtime/Background.h"

// Whether a board being painted can be won, and with how few stakes. The search runs off the
// frame; a new board cancels the search of the last one, and only the answer for the board as it
// stands reaches `onAnswer`, on the main thread through the frame loop.
class LiveCheck {
 public:
  enum class State { Checking, NoSheep, TooEasy, Solvable, Unstoppable, TooHard };
  struct Answer {
    State state = State::Checking;
    int stakes = 0;               // Solvable: the fewest stakes that win
    std::vector<BrickPos> cells;  // one such set
  };
  // The search tries sets of up to this many stakes, and at most this many runs.
  static constexpr int kMaxStakes = 12;
  static constexpr int64_t kMaxNodes = 1'000'000;
  static constexpr int kThreads = 2;

  explicit LiveCheck(std::function<void(const Answer&)> onAnswer) : onAnswer_(std::move(onAnswer)) {}
  ~LiveCheck() { Cancel(); }
  LiveCheck(const LiveCheck&) = delete;
  LiveCheck& operator=(const LiveCheck&) = delete;

  // Starts checking `level` (its bricks and size), replacing any check under way.
  void Check(const LevelConfig& level);
  void Cancel();
  bool busy() const { return job_ != 0; }

  // The check itself, on any thread.
  static Answer Solve(const LevelConfig& level, const std::vector<ElementDetailConfig>& elements,
                      const std::atomic<bool>* cancel = nullptr);
  // The answer when it needs no search (no sheep); none otherwise. Cheap.
  static std::optional<Answer> Quick(const LevelConfig& level, const std::vector<ElementDetailConfig>& elements);
  // What the screen says about an answer.
  static std::string Text(const Answer& answer);

 private:
  std::function<void(const Answer&)> onAnswer_;
  rt::JobId job_ = 0;
  // Answers of cancelled checks are dropped even if they were already on their way.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

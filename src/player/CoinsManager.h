#pragma once
#include <deque>
#include <functional>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

namespace rt {
class Node;
}

// Flying diamonds of a claim: a pool of idle coins that fly one after another from a start to a
// target (world positions). The first arrival and the last one report back.
class CoinsManager : public rt::Component {
 public:
  static constexpr double kLaunchGap = 0.04;  // between two coins leaving
  static constexpr double kFlySeconds = 0.4;

  std::deque<rt::Node*> coinsQueue;  // idle, hidden coins
  rt::Vec3 targetPosition;
  int count = 0;  // arrivals of the current flight
  rt::Ease easeType = rt::kDefaultEase;

  // Makes maxCoins hidden coins from the template at `coinTemplate`, children of parent.
  void Init(int maxCoins, rt::Node* parent, const std::string& coinTemplate);
  // Flies `amount` coins. startAction runs at the first arrival, endAction at the amount-th; a
  // coin missing from the pool is skipped, so amount must not exceed the pool.
  void AddCoins(rt::Vec3 start, rt::Vec3 target, int amount, std::function<void()> startAction,
                std::function<void()> endAction);

 private:
  void Animate(rt::Vec3 start, int amount, std::function<void()> startAction, std::function<void()> endAction);
};

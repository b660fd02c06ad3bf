/*
 * Keeps a queue of hidden coin nodes and sends them one after another to a target. Init fills the
 * queue and so has to run before AddCoins, which stores the target and starts the launches. A coin
 * taken from the front goes back to the end of the queue when it lands, and the arrival counter
 * decides when the start and end callbacks run.
 */
#include "player/CoinsManager.h"

#include <memory>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"

void CoinsManager::Init(int maxCoins, rt::Node* parent, const std::string& coinTemplate) {
  for (int i = 0; i < maxCoins; ++i) {
    rt::Node* coin = rt::Resources::Instantiate(coinTemplate, parent);
    if (!coin) {
      rt::LogError("CoinsManager: no coin template " + coinTemplate);
      return;
    }
    coin->localScale = {1, 1, 1};
    coin->SetActive(false);
    coinsQueue.push_back(coin);
  }
}

void CoinsManager::AddCoins(rt::Vec3 start, rt::Vec3 target, int amount, std::function<void()> startAction,
                            std::function<void()> endAction) {
  targetPosition = target;
  Animate(start, amount, std::move(startAction), std::move(endAction));
}

void CoinsManager::Animate(rt::Vec3 start, int amount, std::function<void()> startAction,
                           std::function<void()> endAction) {
  count = 0;
  // Shared, because the nested lambdas are copied per coin and must all refer to the same two
  // callbacks.
  auto onStart = std::make_shared<std::function<void()>>(std::move(startAction));
  auto onEnd = std::make_shared<std::function<void()>>(std::move(endAction));
  // The coins may sit under another parent; they stop reporting once this manager is gone.
  rt::NodeRef self = node()->Ref();
  for (int i = 0; i < amount; ++i) {
    if (coinsQueue.empty()) break;
    rt::Node* coin = coinsQueue.front();
    coinsQueue.pop_front();
    coin->SetWorldPosition(start);
    // Launches are staggered by index: with a gap of 0.04 s, coin 0 leaves after 0 s and coin 5
    // after 0.2 s.
    rt::Delay(
        i * kLaunchGap,
        [this, self, coin, amount, onStart, onEnd] {
          if (!self) return;
          coin->SetActive(true);
          rt::DoMove(coin, targetPosition, kFlySeconds)
              ->SetEase(easeType)
              .OnComplete([this, self, coin, amount, onStart, onEnd] {
                coin->SetActive(false);
                if (!self) return;
                coinsQueue.push_back(coin);
                // The counter rises between the two checks, so with an amount of 1 the same
                // landing runs both callbacks.
                if (count == 0 && *onStart) (*onStart)();
                ++count;
                if (count == amount && *onEnd) (*onEnd)();
              });
        },
        coin);
  }
}

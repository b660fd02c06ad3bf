// A long session of random taps and strokes over the whole app, with the real desktop ads: nothing
// may crash, and the player's record must stay sound throughout. MONKEY_SEED=N plays another session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigMan.h"
#include "helpers/AppWorld.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Storage.h"
#include "runtime/UIButton.h"
#include "runtime/UITransform.h"

namespace {

std::vector<rt::UIButton*> PressableButtons() {
  std::vector<rt::UIButton*> out;
  rt::Engine::Get().VisitAll([&](rt::Node& n) {
    if (n.destroyed() || !n.activeInHierarchy()) return;
    if (auto* b = n.GetComponent<rt::UIButton>(); b && b->enabled && b->IsInteractable()) out.push_back(b);
  });
  return out;
}

TEST(Monkey, RandomPlayNeverBreaksTheGameOrTheRecord) {
  AppWorld world;
  ASSERT_TRUE(world.Open());
  world.Boot();
  rt::Engine& e = rt::Engine::Get();
  std::mt19937 random(getenv("MONKEY_SEED") ? atoi(getenv("MONKEY_SEED")) : 20261223);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  auto point = [&] {
    return rt::Vec2{static_cast<float>(pick(e.ScreenWidth())), static_cast<float>(pick(e.ScreenHeight()))};
  };
  const int maxLevel = ConfigMan::Instance()->GetMaxLevel();
  std::vector<std::string> scenes;

  for (int step = 0; step < 2500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step) + " in " + e.activeScene());
    const int what = pick(10);
    if (what < 8) {
      // A tap on a button, or anywhere; what is over it (a dialog, an ad) takes it, as for a player.
      std::vector<rt::UIButton*> buttons = PressableButtons();
      rt::Vec2 at = point();
      if (what < 5 && !buttons.empty())
        at = rt::UILayout::ScreenCenter(buttons[static_cast<size_t>(pick(static_cast<int>(buttons.size())))]->node());
      e.input().PointerDown(0, at);
      e.Step(20000);
      e.input().PointerUp(0, at);
    } else {
      rt::Vec2 at = point();
      e.input().PointerDown(0, at);
      for (int i = 0; i < 6; ++i) {
        at = {at.x + static_cast<float>(pick(61) - 30), at.y + static_cast<float>(pick(61) - 30)};
        e.Step(20000);
        e.input().PointerMove(0, at);
      }
      e.Step(20000);
      e.input().PointerUp(0, at);
    }
    e.Advance(0.05 * (1 + pick(20)), 50000);
    if (scenes.empty() || scenes.back() != e.activeScene()) scenes.push_back(e.activeScene());

    PlayerMan* pm = PlayerMan::Instance();
    ASSERT_GE(pm->GetDiamonds(), 0);
    ASSERT_GE(pm->GetLevel(), 1);
    ASSERT_LE(pm->GetLevel(), maxLevel + 1);
    ASSERT_FALSE(e.activeScene().empty());
  }
  // The record on disk is still one JSON object, and the session went through several screens.
  nlohmann::json stored = nlohmann::json::parse(rt::Storage::GetString(PlayerMan::PLAYER_KEY), nullptr, false);
  EXPECT_TRUE(stored.is_object());
  EXPECT_GE(scenes.size(), 5u);
  world.Close();
}

}  // namespace

// The result dialogs as the real game scene opens them, played through input scripts with the
// shipped levels: the next level's board after a free skin was lent.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoreTestKit.h"
#include "board/ElementAnims.h"
#include "board/ElementView.h"
#include "board/GameSceneBuilder.h"
#include "board/WormGameScene.h"
#include "flow/CorvaleFailComponent.h"
#include "flow/CorvaleSuccessComponent.h"
#include "flow/GameMan.h"

namespace {
using namespace storekit;

// Turns the solution stored for a level into input script lines: a short wait, then one "cell x y"
// per entry of its "points", so a point with x 3 and y 5 becomes "cell 3 5". Parsing runs with
// exceptions off, so a missing or malformed config yields a value that is not an array, and the
// result is then the wait alone, as it is for an unknown level.
std::vector<std::string> Solution(int level) {
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
  nlohmann::json levels = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> lines = {"wait 0.5"};
  if (levels.is_array())
    for (const auto& l : levels)
      if (l.value("id", 0) == level && l.contains("points") && l["points"].is_array())
        for (const auto& p : l["points"])
          lines.push_back("cell " + std::to_string(p.value("x", 0)) + " " + std::to_string(p.value("y", 0)));
  return lines;
}

class ResultScene : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    RegisterGameScene();
  }
  // The first list is taken by value, so the extra steps are appended to a copy and the caller's
  // script stays as it was.
  static rt::InputScript::Result Run(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return rt::InputScript::Run(lines);
  }
};

TEST_F(ResultScene, ASkinLentAfterLevelSixIsOnTheBoardOfLevelSeven) {
  StartAds();
  PlayerMan* pm = PlayerMan::Instance();
  pm->SetLevel(6);
  // Both the player's level and the current level are set before the load, so they are in place
  // when the scene is built.
  GameMan::Instance()->currentLevel = 6;
  rt::Engine::Get().LoadScene("GameScene");
  Frame();

  // One script plays level 6 to its end, goes through the result dialogs and lands on the next
  // board. The waits give each stage game time before the next click.
  auto result = Run(Solution(6), {"click btnRun", "wait 20", "click OnNextClicked", "wait 3", "click OnClaimClicked",
                                  "wait 7", "click OnOkClicked", "wait 3"});
  ASSERT_EQ(result.exitCode, 0) << result.message;
  ASSERT_NE(WormGameScene::Instance, nullptr);
  EXPECT_EQ(WormGameScene::Instance->config.id, 7);

  const int sheepTrial = pm->GetTrySkinId(ItemType::SKIN), wolfTrial = pm->GetTrySkinId(ItemType::EGG_SKIN);
  // Exactly one of the two ids may be positive, which is what lets the branch below treat "not the
  // sheep" as "the wolf".
  ASSERT_EQ((sheepTrial > 0) + (wolfTrial > 0), 1) << "one skin is lent";
  const auto& sheep = WormGameScene::Instance->board.GetElementList(WormType::Sheep);
  const auto& wolves = WormGameScene::Instance->board.GetElementList(WormType::Wolf);
  ASSERT_FALSE(sheep.empty());
  ASSERT_FALSE(wolves.empty());
  // rfind with position 0 matches only at the start, so a result of 0 means the frame name begins
  // with the prefix. The closing underscore keeps skin 1 from matching the frames of skin 12.
  if (sheepTrial > 0)
    EXPECT_EQ(sheep.front()->node()->GetComponent<SheepAnim>()->ShownFrame().rfind(
                  "element_sheep" + std::to_string(sheepTrial) + "_", 0),
              0u);
  else
    EXPECT_EQ(wolves.front()->node()->GetComponent<WolfAnim>()->ShownFrame().rfind(
                  "element_wolf" + std::to_string(wolfTrial) + "_", 0),
              0u);
}

// Once the pacing allows an interstitial at the end of a level, the result dialog follows it.
TEST_F(ResultScene, TheResultDialogOpensAfterTheInterstitialAtTheEndOfALevel) {
  // Both outcomes share the same steps; the trace names the one that failed.
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "won" : "lost");
    Restart();
    StartAds();
    Advance(30);
    PlayerMan::Instance()->SetLevel(4);
    GameMan::Instance()->currentLevel = 4;
    rt::Engine::Get().LoadScene("GameScene");
    Frame();
    // The losing pass places no stakes and just presses Run.
    auto result = Run(win ? Solution(4) : std::vector<std::string>{"wait 0.5"}, {"click btnRun"});
    ASSERT_EQ(result.exitCode, 0) << result.message;

    // The frame limit turns an ad that never appears, or below never closes, into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 3000 && !Network().IsFullscreenAdShowing(); ++i) Frame();
    ASSERT_TRUE(Network().IsFullscreenAdShowing());
    // While the ad is up, no dialog may be open yet.
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
    for (int i = 0; i < 3000 && Network().IsFullscreenAdShowing(); ++i) Frame();
    ASSERT_FALSE(Network().IsFullscreenAdShowing());
    EXPECT_EQ(PlayerMan::Instance()->player.interstitialAdCount, 1);
    Advance(1);
    if (win)
      EXPECT_NE(Top<CorvaleSuccessComponent>(), nullptr);
    else
      EXPECT_NE(Top<CorvaleFailComponent>(), nullptr);
  }
}

}  // namespace

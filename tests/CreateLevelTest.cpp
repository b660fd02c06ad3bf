// The players' level-creation screen: painting with undo, redo, the eraser and clear; the live
// check; a try that is won and then uploaded to the real game server; share codes on the home
// screen. Driven through the real scenes, headless, as a player would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/ConfigMan.h"
#include "editor/CorvaleTryDialogs.h"
#include "editor/EditorBoard.h"
#include "editor/LiveCheck.h"
#include "editor/WormEditorScene.h"
#include "flow/HttpMan.h"
#include "flow/LevelCodeView.h"
#include "flow/LevelDraft.h"
#include "flow/LevelMan.h"
#include "flow/ShareCode.h"
#include "helpers/AppWorld.h"
#include "helpers/GameServer.h"
#include "runtime/Clipboard.h"
#include "runtime/Http.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "services/AppConstant.h"
#include "services/DialogManager.h"

namespace {

// A sheep on its way to grass with a wolf behind it: four stakes fence the wolf in.
const std::vector<std::string> kFencedWolf = {"pick sheep", "cell 5 5",  "pick grass",
                                              "cell 5 9",   "pick wolf", "cell 5 2"};
const std::vector<std::string> kFence = {"cell 5 3", "cell 4 2", "cell 6 2", "cell 5 1"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class CreateLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    ASSERT_TRUE(GameApp::Start({"WormEditorScene", 0}));
    rt::Engine::Get().Advance(0.2);
    // The start-up's own requests (remote settings, cross promotion) are not what is waited for.
    rt::Http::CancelAll();
  }
  void TearDown() override {
    rt::Http::CancelAll();
    world.Close();
  }
  static void Script(const std::vector<std::string>& lines) {
    rt::InputScript::Result r = rt::InputScript::Run(lines);
    ASSERT_EQ(r.exitCode, 0) << r.message;
  }
  static WormEditorScene* Screen() { return rt::Engine::Get().FindObjectOfType<WormEditorScene>(); }
  static EditorBoard& Board() { return *Screen()->board; }
  static std::string CheckText() { return Screen()->lblCheck->text; }

  AppWorld world;
};

TEST_F(CreateLevelTest, PaintEraseUndoRedoAndClear) {
  // A stroke paints every cell it crosses, even between samples; undo takes the stroke back.
  Script({"pick stone", "drag 2 2 6 2"});
  ASSERT_EQ(Board().bricksList.size(), 5u);
  Script({"click OnUndoClicked"});
  EXPECT_TRUE(Board().bricksList.empty());
  Script({"click OnRedoClicked"});
  EXPECT_EQ(Board().bricksList.size(), 5u);
  // The eraser takes what covers a cell, a big element by any of its cells.
  Script({"pick grass2", "cell 10 10", "pick eraser", "cell 9 9", "cell 4 2"});
  ASSERT_EQ(Board().bricksList.size(), 4u);
  for (const BrickConfig& b : Board().bricksList) EXPECT_EQ(b.id, 28) << b.x;
  Script({"click OnUndoClicked"});
  EXPECT_EQ(Board().bricksList.size(), 5u);
  // A new stroke drops what could be redone.
  Script({"pick sheep", "cell 12 12"});
  EXPECT_FALSE(Board().CanRedo());
  EXPECT_FALSE(Screen()->btnRedo->interactable);
  // Clear asks; Cancel keeps the board, Clear empties it, and undo brings it all back.
  Script({"click OnClearClicked", "wait 0.5", "click OnNoClicked", "wait 0.5"});
  EXPECT_EQ(Board().bricksList.size(), 6u);
  Script({"click OnClearClicked", "wait 0.5", "click OnYesClicked", "wait 0.5"});
  EXPECT_TRUE(Board().bricksList.empty());
  EXPECT_FALSE(Screen()->btnClear->interactable);
  Script({"click OnUndoClicked"});
  EXPECT_EQ(Board().bricksList.size(), 6u);
}

TEST_F(CreateLevelTest, TheLiveCheckFollowsTheBoard) {
  Script({"wait 0.5"});
  EXPECT_EQ(CheckText(), "Add a sheep to start");
  Script({"pick sheep", "cell 5 5", "pick grass", "cell 5 9", "wait 0.5", "wait-http 60"});
  EXPECT_EQ(CheckText(), "Too easy: no stakes needed");
  // While the search runs the screen says so; a change cancels it, and only the board as it
  // stands gets an answer.
  Script({"pick wolf", "cell 17 17", "cell 5 4", "wait 0.5"});
  EXPECT_EQ(CheckText(), "Checking your level...");
  Script({"pick eraser", "cell 17 17", "cell 5 4", "pick wolf", "cell 5 2", "wait 0.5", "wait-http 60"});
  EXPECT_EQ(Screen()->answer.state, LiveCheck::State::Solvable);
  EXPECT_EQ(CheckText(), "Solvable with 4 stakes");
  Script({"pick eraser", "cell 5 2", "cell 5 9", "pick grass", "cell 6 5", "pick wolf", "cell 5 6", "wait 0.5",
          "wait-http 60"});
  EXPECT_EQ(CheckText(), "The wolves can't be stopped");
}

TEST(LiveCheck, States) {
  AppWorld world;
  ASSERT_TRUE(world.Open());
  ConfigMan::Instance()->Reload();
  const auto& kinds = ConfigMan::Instance()->wormDetailConfigs;
  auto level = [](std::vector<BrickConfig> bricks) {
    LevelConfig l;
    l.width = l.height = 24;
    l.bricks = std::move(bricks);
    return l;
  };
  using S = LiveCheck::State;
  struct Case {
    const char* what;
    std::vector<BrickConfig> bricks;
    S state;
    int stakes;
  };
  const Case cases[] = {
      {"empty", {}, S::NoSheep, 0},
      {"no wolf", {{5, 5, 1, 0}, {9, 5, 25, 0}}, S::TooEasy, 0},
      {"fenced wolf", {{5, 5, 1, 0}, {5, 9, 25, 0}, {5, 2, 2, 0}}, S::Solvable, 4},
      {"wolf beside the sheep", {{5, 5, 1, 0}, {6, 5, 25, 0}, {5, 6, 2, 0}}, S::Unstoppable, 0},
  };
  for (const Case& c : cases) {
    LiveCheck::Answer a = LiveCheck::Solve(level(c.bricks), kinds);
    EXPECT_EQ(a.state, c.state) << c.what;
    EXPECT_EQ(a.stakes, c.stakes) << c.what;
    EXPECT_FALSE(LiveCheck::Text(a).empty()) << c.what;
  }
  // A cancelled search gives up at once.
  std::atomic<bool> cancelled{true};
  EXPECT_EQ(LiveCheck::Solve(level(cases[3].bricks), kinds, &cancelled).state, S::TooHard);
  world.Close();
}

TEST_F(CreateLevelTest, UploadComesOnlyWithAWonTryAndSendsTheBoardWithItsStakes) {
  if (!GameServer::Built()) GTEST_SKIP() << "no " << GameServer::Binary();
  setenv("NO_PROXY", "127.0.0.1", 1);
  GameServer server(world.dir / "server", HttpMan::Instance()->GetAppSecret());
  ASSERT_GT(server.port(), 0);
  AppConstant::ServerUrlOverride = "http://127.0.0.1";
  AppConstant::ServerPortOverride = std::to_string(server.port());

  Script(kFencedWolf);
  EXPECT_FALSE(Screen()->btnUpload->interactable) << "no try won yet";
  // A lost try: retry plays it again, keep editing goes back.
  Script({"click OnTryClicked", "wait 0.5", "expect-scene GameScene", "click btnRun", "wait 15", "click RetryClicked",
          "wait 0.5", "expect-scene GameScene", "click btnRun", "wait 15", "click ContinueClicked", "wait 0.5",
          "expect-scene WormEditorScene"});
  EXPECT_FALSE(Screen()->btnUpload->interactable);
  // A won try offers the upload, in the dialog and on the screen.
  Script(Join(Join({"click OnTryClicked", "wait 0.5"}, kFence), {"click btnRun", "wait 15"}));
  auto* won = rt::Engine::Get().FindObjectOfType<CorvaleTrySuccessComponent>();
  ASSERT_NE(won, nullptr);
  EXPECT_TRUE(won->ndUpload->activeSelf());
  EXPECT_FALSE(won->ndNotUpload->activeSelf());
  const std::string text = won->data;
  const nlohmann::json sent = nlohmann::json::parse(text);
  EXPECT_EQ(sent["hints"].size(), 4u);
  EXPECT_EQ(sent["bricks"].size(), 3u);
  Script({"click ContinueClicked", "wait 0.5", "expect-scene WormEditorScene"});
  ASSERT_TRUE(Screen()->btnUpload->interactable);
  EXPECT_EQ(LevelDraft::Instance()->StoredText(), text);

  // Upload: a device login (the social login is declined), then the level is on the server as sent.
  Script({"click UploadClicked", "wait 0.5", "click CloseClicked", "wait 0.5"});
  Script({"wait-http 60", "wait 0.5"});
  std::optional<std::vector<ServerLevelConfig>> mine;
  HttpMan::Instance()->FetchMyLevels([&](bool ok, const std::vector<ServerLevelConfig>& l) {
    if (ok) mine = l;
  });
  Script({"wait-http 60", "wait 0.1"});
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->size(), 1u);
  EXPECT_EQ(nlohmann::json::parse((*mine)[0].content), sent);
  AppConstant::ServerUrlOverride.clear();
  AppConstant::ServerPortOverride.clear();
}

TEST_F(CreateLevelTest, AChangedBoardNeedsANewWinAndACodeIsNotSomeoneElsesUpload) {
  Script(Join(Join(Join(kFencedWolf, {"click OnTryClicked", "wait 0.5"}), kFence),
              {"click btnRun", "wait 15", "click ContinueClicked", "wait 0.5"}));
  ASSERT_TRUE(Screen()->btnUpload->interactable);
  Script({"pick stone", "cell 20 20"});
  EXPECT_FALSE(Screen()->btnUpload->interactable);
  Script({"click OnUndoClicked"});
  EXPECT_TRUE(Screen()->btnUpload->interactable) << "the very board that was won";

  // Shared: the code on the clipboard carries the board and its winning stakes.
  Script({"click ShareClicked", "wait 0.5"});
  ShareCode::Fault fault;
  std::optional<LevelStorageData> shared = ShareCode::Decode(rt::Clipboard::GetText(), &fault);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->bricks, Board().bricksList);
  EXPECT_EQ(shared->hints.size(), 4u);
  Script({"click OnOkClicked", "wait 0.5"});

  // Pasted on the home screen it plays at once; won, it is not offered for upload as it stands.
  Script({"click OnBackClicked", "wait 0.5"});
  rt::Engine::Get().LoadScene("StartScene");
  Script({"wait 0.5", "click ChallengeTab", "wait 0.5", "click PasteCodeClicked", "wait 0.5",
          "type codeField not a code", "click PlayClicked"});
  auto* paste = rt::Engine::Get().FindObjectOfType<LevelCodeView>();
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->lblError->text, ShareCode::Message(ShareCode::Fault::NotACode));
  Script(Join(Join({"click PasteClicked", "click PlayClicked", "wait 0.5", "expect-scene GameScene"}, kFence),
              {"click btnRun", "wait 15"}));
  auto* won = rt::Engine::Get().FindObjectOfType<CorvaleTrySuccessComponent>();
  ASSERT_NE(won, nullptr);
  EXPECT_FALSE(won->ndUpload->activeSelf());
  EXPECT_EQ(won->lblTips->text, rt::Localization::Get("create_tip_from_code"));
  Script({"click ContinueClicked", "wait 0.5", "expect-scene WormEditorScene"});
  EXPECT_EQ(Board().bricksList, shared->bricks);
  EXPECT_FALSE(Screen()->btnUpload->interactable);
}

}  // namespace

// Challenge levels through the real screens, headless, against the real game server on a loopback
// port (and against peers that are down or answer garbage): the lobby's cache and fetch rules,
// playing and winning a challenge, the login with its one-time reward, the player's own levels
// with their review marks, and the moderators' review mode.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/WormGameScene.h"
#include "flow/FBLoginComponent.h"
#include "flow/GameMan.h"
#include "flow/HttpMan.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "flow/ReviewView.h"
#include "helpers/AppWorld.h"
#include "helpers/LiveServer.h"
#include "home/CorvaleEditorLevelItem.h"
#include "home/CorvaleEditorLevelScene.h"
#include "home/CorvaleMyLevelScene.h"
#include "home/ReviewScene.h"
#include "platform/DesktopBridge.h"
#include "player/GetItemComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Http.h"
#include "runtime/InputScript.h"
#include "runtime/Storage.h"
#include "runtime/UIRecycleList.h"
#include "services/AnalyseManager.h"
#include "services/AppConstant.h"
#include "services/DialogManager.h"
#include "services/NoticeComponent.h"
#include "services/Utils.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kPhone = "player-phone";

rt::Engine& engine() { return rt::Engine::Get(); }

// The app on a fresh data folder, talking to a server at `port`.
class ChallengeWorld {
 public:
  bool Open(int port) {
    if (!world.Open()) return false;
    setenv("NO_PROXY", "127.0.0.1", 1);
    Point(port);
    rt::Storage::SetString(Utils::kDeviceIdKey, kPhone);
    AppWorld::Boot();
    return true;
  }
  // As a new run of the game on the same data.
  void Restart(int port) {
    rt::Http::CancelAll();
    ASSERT_TRUE(world.Restart());
    GameApp::Register();
    Point(port);
    engine().frameHooks.push_back([] { rt::Http::Poll(); });  // as AppWorld::Open has it
    AppWorld::Boot();
  }
  void Close() {
    if (!rt::Engine::Exists()) return;
    rt::Http::CancelAll();
    world.Close();
    AppConstant::ServerUrlOverride.clear();
    AppConstant::ServerPortOverride.clear();
  }
  static void Point(int port) {
    AppConstant::ServerUrlOverride = "http://127.0.0.1";
    AppConstant::ServerPortOverride = std::to_string(port);
  }

  AppWorld world;
};

// Runs frames until every request has its answer and what the answers start (scene loads and
// their requests) has come to rest as well.
void Settle() {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  for (int quiet = 0; quiet < 12 && std::chrono::steady_clock::now() < deadline;) {
    engine().Step(16667);
    if (rt::Http::PendingCount() == 0) {
      ++quiet;
    } else {
      quiet = 0;
      std::this_thread::sleep_for(1ms);
    }
  }
  ASSERT_EQ(rt::Http::PendingCount(), 0u) << "requests still open";
}

void Click(const std::string& name) {
  ASSERT_TRUE(rt::InputScript::Click(name)) << name << " is not on the screen";
  engine().Advance(0.1);
}

template <typename T>
T* Find() {
  return engine().FindObjectOfType<T>();
}

template <typename T>
T* TopDialog() {
  rt::Node* top = DialogManager::Instance()->TopDialog();
  return top ? top->GetComponent<T>() : nullptr;
}

std::string TopNotice() {
  NoticeComponent* n = TopDialog<NoticeComponent>();
  return n && n->lbInfo ? n->lbInfo->text : "";
}

std::vector<int> Ids(const std::vector<ServerLevelConfig>& list) {
  std::vector<int> ids;
  for (const ServerLevelConfig& l : list) ids.push_back(l._id);
  return ids;
}

// The level buttons the grid shows, by level id.
template <typename Item = CorvaleEditorLevelItemComponent>
std::map<int, Item*> Items(rt::UIRecycleList* list) {
  std::map<int, Item*> items;
  for (auto [index, cell] : list->cells())
    if (auto* item = cell->template GetComponent<Item>(); item && item->levelConfig && cell->activeSelf())
      items[item->levelConfig->_id] = item;
  return items;
}

int Tracked(const std::string& name, const std::string& key = "", const std::string& value = "") {
  int n = 0;
  for (const auto& e : AnalyseManager::Instance()->tracked)
    if (e.name == name && (key.empty() || (e.params.count(key) && e.params.at(key) == value))) ++n;
  return n;
}

// Draws the level's solution on the board, runs it and lets it play out.
void WinTheLevel() {
  WormGameScene* scene = WormGameScene::Instance;
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->config.points && !scene->config.points->empty());
  std::vector<std::string> script;
  for (const BrickPos& p : *scene->config.points)
    script.push_back("cell " + std::to_string(p.x) + " " + std::to_string(p.y));
  script.push_back("click btnRun");
  script.push_back("wait 30");
  ASSERT_EQ(rt::InputScript::Run(script).exitCode, 0);
  ASSERT_EQ(scene->gameStep, GameStep::Win);
}

// A server with a moderator (player 1) and an author who has uploaded levels.
class ChallengeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.emplace(serverDir.path, std::vector<std::string>{"--moderator", "1"});
    ASSERT_GT(server->port(), 0) << server->Stderr();
    moderator = server->LogIn("moderator-phone");
    ASSERT_EQ(moderator.playerId, 1);
    author = server->LogIn("author-phone");
  }
  void TearDown() override {
    if (HasFailure() && rt::Engine::Exists()) std::cerr << app.world.Log();
    app.Close();
  }

  // Uploads built-in levels (0-based) as the author; approved ones go into the public lists.
  std::vector<int> Upload(std::initializer_list<int> indices, bool approve) {
    std::vector<int> ids;
    for (int i : indices) {
      int id = server->Upload(author, i);
      EXPECT_GT(id, 0);
      if (approve) {
        EXPECT_TRUE(server->Review(moderator, id, true, false));
      }
      ids.push_back(id);
    }
    return ids;
  }
  void OpenLobby() {
    Click("ChallengeClicked");
    ASSERT_EQ(engine().activeScene(), "EditorLevelScene");
    lobby = Find<CorvaleEditorLevelScene>();
    ASSERT_NE(lobby, nullptr);
  }
  bool Shows(rt::Node* n) const { return n && n->activeSelf(); }

  TempDir serverDir;
  std::optional<LiveServer> server;
  LiveServer::Player moderator, author;
  ChallengeWorld app;
  CorvaleEditorLevelScene* lobby = nullptr;
};

TEST_F(ChallengeTest, TheLobbyShowsTheCacheOnLaterVisitsAndFetchesWhenAskedOnce) {
  std::vector<int> ids = Upload({0, 1, 2}, true);
  ASSERT_TRUE(server->Recommend(moderator, ids[1]));
  ASSERT_TRUE(app.Open(server->port()));

  // The first visit fetches the recommended list; the player leaves and comes back before the
  // answer, which the new screen then shows.
  server->Pause();
  OpenLobby();
  Click("BackClicked");
  OpenLobby();
  EXPECT_TRUE(Shows(lobby->ndLoading));
  server->Resume();
  Settle();
  EXPECT_EQ(server->Count("/level/list"), 1);
  EXPECT_EQ(Ids(lobby->levelConfigs), std::vector<int>{ids[1]});
  EXPECT_FALSE(Shows(lobby->ndLoading));

  // The next visit shows it at once, without a request.
  Click("BackClicked");
  OpenLobby();
  EXPECT_TRUE(Shows(lobby->listView->node()));
  EXPECT_FALSE(Shows(lobby->ndLoading));
  EXPECT_EQ(Ids(lobby->levelConfigs), std::vector<int>{ids[1]});
  Settle();
  EXPECT_EQ(server->Count("/level/list"), 1);

  // A tab the player picks fetches its list and reports the tab.
  ASSERT_TRUE(rt::InputScript::Click("tabNewest"));
  EXPECT_EQ(Tracked("ChallengeTab", "type", "Newest"), 1);
  EXPECT_TRUE(Shows(lobby->ndLoading));
  Settle();
  EXPECT_EQ(server->Count("/level/list"), 2);
  EXPECT_EQ(Ids(lobby->levelConfigs), (std::vector<int>{ids[2], ids[1], ids[0]}));
  EXPECT_EQ(Items(lobby->listView).size(), 3u);

  // The lobby reopens on that tab, from the cache.
  Click("BackClicked");
  OpenLobby();
  Settle();
  EXPECT_EQ(server->Count("/level/list"), 2);
  EXPECT_EQ(lobby->currentLevelType, LevelType::Newest);
  EXPECT_EQ(Ids(lobby->levelConfigs).size(), 3u);
  EXPECT_EQ(Tracked("ChallengeTab"), 1) << "the screen's own start reports no tab";

  // Two quick refreshes send one request.
  ASSERT_TRUE(rt::InputScript::Click("RefreshClicked"));
  Click("RefreshClicked");
  Settle();
  EXPECT_EQ(server->Count("/level/list"), 3);

  // Back on a cached tab: shown at once, fetched anew.
  Click("tabRecommend");
  EXPECT_EQ(Ids(lobby->levelConfigs), std::vector<int>{ids[1]});
  Settle();
  EXPECT_EQ(server->Count("/level/list"), 4);

  // A refresh that fails keeps the list shown.
  server->Stop();
  Click("RefreshClicked");
  Settle();
  EXPECT_TRUE(Shows(lobby->listView->node()));
  EXPECT_FALSE(Shows(lobby->ndNoNetwork));
  EXPECT_FALSE(Shows(lobby->ndLoading));
}

TEST_F(ChallengeTest, AWonChallengeCountsOnTheServerIsMarkedPlayedAndLeftOutOfLaterLists) {
  std::vector<int> ids = Upload({0, 1}, true);
  ASSERT_TRUE(app.Open(server->port()));
  OpenLobby();
  Click("tabNewest");
  Settle();
  ASSERT_EQ(Ids(lobby->levelConfigs), (std::vector<int>{ids[1], ids[0]}));

  // The newest level, first in the grid; every start counts one play.
  Items(lobby->listView).at(ids[1])->LevelClicked();
  engine().Advance(0.1);
  ASSERT_EQ(engine().activeScene(), "GameScene");
  EXPECT_EQ(Tracked("EnterChallenge", "place", "level_list"), 1);
  EXPECT_EQ(WormGameScene::Instance->config.id, ids[1]);
  Click("RetryClicked");
  Settle();
  ASSERT_EQ(WormGameScene::Instance->config.id, ids[1]);
  WinTheLevel();
  Settle();
  nlohmann::json played = server->MyLevel(author, ids[1]);
  EXPECT_EQ(played["challengeCount"], 2);
  EXPECT_EQ(played["winCount"], 1);
  EXPECT_TRUE(PlayerMan::Instance()->IsPlayedChallenge(ids[1]));

  // Next plays the following level of the list; past its last one, back to the lobby.
  Click("OnNextClicked");
  ASSERT_EQ(engine().activeScene(), "GameScene");
  EXPECT_EQ(WormGameScene::Instance->config.id, ids[0]);
  WinTheLevel();
  Settle();
  Click("OnNextClicked");
  ASSERT_EQ(engine().activeScene(), "EditorLevelScene");
  lobby = Find<CorvaleEditorLevelScene>();

  // The cached list marks both as played; a fresh one leaves them out.
  auto items = Items(lobby->listView);
  ASSERT_EQ(items.size(), 2u);
  for (auto [id, item] : items) EXPECT_TRUE(Shows(item->ndPlayed)) << id;
  int third = Upload({2}, true)[0];
  Click("RefreshClicked");
  Settle();
  EXPECT_EQ(Ids(lobby->levelConfigs), std::vector<int>{third});
  EXPECT_FALSE(Shows(Items(lobby->listView).at(third)->ndPlayed));
  for (const ServerLevelConfig& l : lobby->levelConfigs) EXPECT_FALSE(Shows(Items(lobby->listView)[l._id]->ndRemove));
}

TEST_F(ChallengeTest, TheSocialLoginPaysItsRewardOnceAndClosingItLogsInThisDeviceAlone) {
  ASSERT_TRUE(app.Open(server->port()));
  PlayerMan* pm = PlayerMan::Instance();
  const int diamonds = pm->GetDiamonds();
  OpenLobby();

  // Closed without trying: this device alone.
  Click("MyLevelClicked");
  ASSERT_NE(TopDialog<FBLoginComponent>(), nullptr);
  Click("CloseClicked");
  Settle();
  EXPECT_EQ(engine().activeScene(), "MyLevelScene");
  EXPECT_TRUE(HttpMan::Instance()->IsLogined());
  EXPECT_FALSE(HttpMan::Instance()->IsBindFB());
  EXPECT_EQ(pm->GetDiamonds(), diamonds);

  // Not bound yet, so the dialog comes again; the first social login pays 50 diamonds.
  rt::Storage::SetString(platform::DesktopBridge::kTestAccountKey,
                         R"({"userId":"fb-7","token":"fb-token-7","email":"a@b.c","name":"Ada"})");
  Click("BackClicked");  // to the lobby
  ASSERT_EQ(engine().activeScene(), "EditorLevelScene");
  Click("MyLevelClicked");
  Click("FBLoginClicked");
  engine().Advance(0.5);
  GetItemComponent* reward = TopDialog<GetItemComponent>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->itemCount->text, "+50");
  Click("OnOkClicked");
  Settle();
  EXPECT_EQ(pm->GetDiamonds(), diamonds + 50);
  EXPECT_TRUE(pm->player.clamedBindFBReward);
  EXPECT_EQ(pm->player.playerName, "Ada");
  EXPECT_EQ(engine().activeScene(), "MyLevelScene");

  // Logged in and bound: straight through, no dialog.
  Click("BackClicked");
  Click("MyLevelClicked");
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(engine().activeScene(), "MyLevelScene");

  // A later run logs in with the stored account: no dialog, no second reward.
  app.Restart(server->port());
  OpenLobby();
  Click("MyLevelClicked");
  EXPECT_EQ(TopDialog<FBLoginComponent>(), nullptr);
  Settle();
  EXPECT_EQ(engine().activeScene(), "MyLevelScene");
  EXPECT_EQ(PlayerMan::Instance()->GetDiamonds(), diamonds + 50);
}

TEST_F(ChallengeTest, MyLevelsShowEachReviewStateAndARemovalAsksFirst) {
  // This phone's player is the author.
  author = server->LogIn(kPhone);
  std::vector<int> ids = Upload({0, 1, 2}, false);
  ASSERT_TRUE(server->Review(moderator, ids[0], true, false));
  ASSERT_TRUE(server->Review(moderator, ids[1], false, true));
  ASSERT_TRUE(app.Open(server->port()));
  OpenLobby();
  Click("MyLevelClicked");
  Click("CloseClicked");
  Settle();
  auto* mine = Find<CorvaleMyLevelScene>();
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(Shows(mine->ndSideCreate));
  auto items = Items(mine->listView);
  ASSERT_EQ(items.size(), 3u);

  struct Marks {
    int id;
    bool inReview, rejected, approved;
  };
  for (Marks m :
       {Marks{ids[0], false, false, true}, Marks{ids[1], false, true, false}, Marks{ids[2], true, false, false}}) {
    SCOPED_TRACE(m.id);
    CorvaleEditorLevelItemComponent* item = items.at(m.id);
    EXPECT_EQ(Shows(item->ndInReview), m.inReview);
    EXPECT_EQ(Shows(item->ndRejected), m.rejected);
    EXPECT_EQ(Shows(item->ndEdit), m.rejected);
    EXPECT_EQ(Shows(item->ndApproved), m.approved);
    EXPECT_TRUE(Shows(item->ndRemove));
    EXPECT_FALSE(Shows(item->ndPlayed));
    EXPECT_FALSE(Shows(item->ndNameRow));
  }

  // Remove asks first; after "Delete Success!" the list comes again with the level deleted.
  items.at(ids[2])->RemoveClicked();
  engine().Advance(0.1);
  EXPECT_EQ(TopNotice(), CorvaleEditorLevelItemComponent::kRemoveQuestion);
  Click("OnNoClicked");
  Settle();
  EXPECT_FALSE(server->MyLevel(author, ids[2])["deleted"].get<bool>());
  items.at(ids[2])->RemoveClicked();
  engine().Advance(0.1);
  Click("OnYesClicked");
  Settle();
  EXPECT_EQ(TopNotice(), CorvaleEditorLevelItemComponent::kDeleteSuccess);
  const int lists = server->Count("/level_auth/my_list");
  Click("OnOkClicked");
  Settle();
  EXPECT_EQ(server->Count("/level_auth/my_list"), lists + 1);
  EXPECT_TRUE(Shows(Items(mine->listView).at(ids[2])->ndRejected));

  // A rejected level opens the creation screen with it as the edit.
  LevelMan::Instance()->editServerConfig.reset();
  Items(mine->listView).at(ids[1])->EditClicked();
  ASSERT_TRUE(LevelMan::Instance()->editServerConfig);
  EXPECT_EQ(LevelMan::Instance()->editServerConfig->_id, ids[1]);
}

TEST_F(ChallengeTest, AModeratorReviewsTheListToItsEnd) {
  std::vector<int> ids = Upload({0, 1, 2}, false);
  ASSERT_TRUE(app.Open(server->port()));
  rt::Storage::SetString(Utils::kDeviceIdKey, "moderator-phone");
  engine().LoadScene(ReviewScene::kSceneName);
  Settle();
  auto* list = Find<ReviewScene>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Ids(list->levelConfigs), ids);

  // The oldest first; a lost review play starts again at once, without a dialog.
  Items<ReviewItemComponent>(list->listView).at(ids[0])->LevelClicked();
  engine().Advance(0.1);
  ASSERT_EQ(engine().activeScene(), "GameScene");
  WormGameScene* before = WormGameScene::Instance;
  EXPECT_EQ(before->config.id, ids[0]);
  ASSERT_EQ(rt::InputScript::Run({"click btnRun", "wait 30"}).exitCode, 0);
  EXPECT_NE(WormGameScene::Instance, before);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(WormGameScene::Instance->config.id, ids[0]);

  // Each verdict moves on at once; near the end of the list a fresh one is fetched.
  const int fetched = server->Count("/level/review_list");
  for (const char* verdict : {"OnApprovedClicked", "OnDeleteClicked"}) {
    SCOPED_TRACE(verdict);
    Click(verdict);
    Settle();
    ASSERT_EQ(engine().activeScene(), "GameScene");
  }
  EXPECT_EQ(server->Count("/level/review_list"), fetched + 2);
  EXPECT_EQ(WormGameScene::Instance->config.id, ids[2]);
  EXPECT_EQ(ReviewMan::Instance()->GetCurrentLevelConfig()->_id, ids[2]);
  Click("OnRecommendClicked");
  Settle();
  EXPECT_EQ(TopNotice(), ReviewView::kCompleted);
  Click("OnOkClicked");
  Settle();
  ASSERT_EQ(engine().activeScene(), "ReviewScene");
  list = Find<ReviewScene>();
  EXPECT_TRUE(Shows(list->ndNoReviewLevels));

  // What the server made of it.
  struct Verdict {
    int id;
    bool approved, deleted;
  };
  for (Verdict v : {Verdict{ids[0], true, false}, Verdict{ids[1], false, true}, Verdict{ids[2], true, false}}) {
    nlohmann::json l = server->MyLevel(author, v.id);
    EXPECT_EQ(l["approved"], v.approved) << v.id;
    EXPECT_EQ(l["deleted"], v.deleted) << v.id;
  }
  const nlohmann::json recommendList = {{"limit", 30}, {"type", 1}, {"excludes", nlohmann::json::array()}, {"v", 0}};
  nlohmann::json recommended = server->Post("/level/list", recommendList);
  ASSERT_EQ(recommended["data"].size(), 1u);
  EXPECT_EQ(recommended["data"][0]["_id"], ids[2]);

  // The tools screen's three maintenance requests (the last one clears every recommendation).
  engine().LoadScene("ToolsScene");
  engine().Advance(0.1);
  for (const char* tool : {"OnFixWinRate", "OnFixLikeRate", "OnCancelRecommend"}) Click(tool);
  Settle();
  for (const char* path : {"/tools/fix_win_rate", "/tools/fix_like_rate", "/tools/cancel_recommend"})
    EXPECT_EQ(server->Count(path), 1) << path;
  recommended = server->Post("/level/list", recommendList);
  EXPECT_TRUE(recommended["data"].empty());
}

TEST_F(ChallengeTest, OnANotchedScreenTheLobbysTopButtonsMoveInward) {
  ASSERT_TRUE(app.Open(server->port()));
  OpenLobby();
  const float left = lobby->ndLeftTopUI->localPosition.x, right = lobby->ndRightTopUI->localPosition.x;
  rt::Storage::SetInt(platform::DesktopBridge::kNotchKey, 1);
  Click("BackClicked");
  OpenLobby();
  EXPECT_FLOAT_EQ(lobby->ndLeftTopUI->localPosition.x, left + 40);
  EXPECT_FLOAT_EQ(lobby->ndRightTopUI->localPosition.x, right - 40);
}

// A peer that logs anyone in and answers everything else with a page that is no reply.
class GarbagePeer {
 public:
  GarbagePeer() {
    server_.Post(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/session/login")
        res.set_content(R"({"errno":0,"errmsg":"","data":{"playerId":5,"token":"t","secret":"s"}})",
                        "application/json");
      else
        res.set_content("<html>maintenance</html>", "text/html");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~GarbagePeer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(ChallengeTest, AServerThatIsDownOrAnswersGarbageShowsTheMessagesAndLosesNothing) {
  GarbagePeer garbage;
  server->Stop();
  struct Case {
    const char* peer;
    int port;
    bool loginWorks;
  };
  for (Case c : {Case{"down", server->port(), false}, Case{"garbage", garbage.port(), true}}) {
    SCOPED_TRACE(c.peer);
    ASSERT_TRUE(app.Open(c.port));
    OpenLobby();
    Settle();
    EXPECT_TRUE(Shows(lobby->ndNoNetwork));
    EXPECT_FALSE(Shows(lobby->listView->node()));
    EXPECT_FALSE(Shows(lobby->ndLoading));

    // My levels: the login fails with its message, or the list with its empty view.
    Click("MyLevelClicked");
    Click("CloseClicked");
    Settle();
    if (c.loginWorks) {
      ASSERT_EQ(engine().activeScene(), "MyLevelScene");
      auto* mine = Find<CorvaleMyLevelScene>();
      EXPECT_TRUE(Shows(mine->ndNoLevel));
      EXPECT_FALSE(Shows(mine->ndLoading));
    } else {
      EXPECT_EQ(TopNotice(), LevelMan::kLoginFailed);
      EXPECT_EQ(engine().activeScene(), "EditorLevelScene");
      Click("OnOkClicked");
    }

    // An upload keeps the player where they are and says what went wrong.
    const std::string scene = engine().activeScene();
    LevelMan::Instance()->TryUploadLevel(R"({"width":24,"height":24,"bricks":[],"hints":[]})");
    engine().Advance(0.1);
    Click("CloseClicked");  // the social login: not bound yet
    Settle();
    EXPECT_EQ(TopNotice(), c.loginWorks ? LevelMan::kConnectionError : LevelMan::kLoginFailed);
    EXPECT_EQ(engine().activeScene(), scene);
    DialogManager::Instance()->CloseAll();

    // Review: the no-network view.
    engine().LoadScene(ReviewScene::kSceneName);
    Settle();
    DialogManager::Instance()->CloseAll();
    auto* review = Find<ReviewScene>();
    EXPECT_TRUE(Shows(review->ndNoNetwork));
    EXPECT_FALSE(Shows(review->ndLoading));
    app.Close();
  }
}

}  // namespace

// The home screen after the real start-up: the way from the hint counter through the shop and
// back into a level, the tab bar over its pages, and the cross-promotion banner fed by a loopback
// server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/GameApp.h"
#include "app/LoadingScene.h"
#include "board/WormGameScene.h"
#include "flow/LevelBottomTabs.h"
#include "helpers/DesktopDevice.h"
#include "helpers/FreshWorld.h"
#include "home/StartScene.h"
#include "player/CorvaleShopComponent.h"
#include "player/DiamondsComponent.h"
#include "player/GetItemComponent.h"
#include "player/ItemCount.h"
#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Http.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/UIGifImage.h"
#include "services/AnalyseManager.h"
#include "services/CrossProm.h"
#include "services/CrossPromoManager.h"
#include "services/DialogManager.h"
#include "services/NetworkCheckComponent.h"
#include "services/TipsComponent.h"

namespace {
using namespace std::chrono_literals;

// The smallest GIF there is: one transparent pixel.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

class HomeScreenTest : public ::testing::Test {
 protected:
  // The world is opened before the device is installed into its folder. The reachability hook
  // answers yes, so the outcome does not depend on the machine's own connection.
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    device.Install(world.dir);
    NetworkCheckComponent::isReachable = [] { return true; };
    GameApp::Register();
  }
  // Requests are cancelled first, so that no reply arrives for a world already closed. The
  // reachability hook is static and would otherwise carry over into the next test.
  void TearDown() override {
    rt::Http::CancelAll();
    world.Close();
    device.Remove();
    NetworkCheckComponent::isReachable = nullptr;
  }

  rt::Engine& engine() { return rt::Engine::Get(); }
  void Boot() {
    engine().LoadScene(LoadingScene::kSceneName);
    // Engine time, not real time: the full presentation plus half a second for the change to the
    // home scene.
    engine().Advance(LoadingScene::kPresentationSeconds + 0.5);
    ASSERT_EQ(engine().activeScene(), "StartScene");
  }
  void Click(const std::string& name) {
    ASSERT_TRUE(rt::InputScript::Click(name)) << name;
    // Gives scene changes, dialogs and the tab slide time to finish. The tab test compares exact
    // page positions right after a click.
    engine().Advance(0.3);
  }
  // Looks the scene up on each call, because a StartScene found before a scene change is not the
  // one shown after it.
  StartScene* Home() { return engine().FindObjectOfType<StartScene>(); }
  template <typename T>
  T* Top() {
    // Gives null both when no dialog is open and when the top one is of another kind, so a
    // non-null result proves that the wanted dialog is in front.
    rt::Node* top = DialogManager::Instance()->TopDialog();
    return top ? top->GetComponent<T>() : nullptr;
  }
  static int Tracked(const std::string& name) {
    int n = 0;
    // The comparison adds 1 for each event of exactly this name.
    for (const auto& e : AnalyseManager::Instance()->tracked) n += e.name == name;
    return n;
  }

  FreshWorld world{"data"};
  DesktopDevice device;
};

TEST_F(HomeScreenTest, TheHintCounterLeadsThroughTheShopAndItsHintReachesTheNextLevel) {
  Boot();
  PlayerMan* pm = PlayerMan::Instance();
  // Can be held through the shop steps because dialogs open over the home screen without leaving
  // it.
  ItemCount* counter = Home()->hintCount;
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(counter->ndCount->activeSelf());
  EXPECT_EQ(counter->lblCount->text, "1");  // a new player's hint

  // Level 1's hint is free already: a press with a hint in hand does nothing.
  const int toasts = TipsComponent::popCount;
  Click("btnHintCount");
  EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 1);
  EXPECT_EQ(TipsComponent::popCount, toasts);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());

  // On to level 2: the hint goes there, and the counter offers more.
  pm->SetLevel(2);
  Click("btnHintCount");
  EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 0);
  EXPECT_TRUE(pm->IsItemUse(ItemType::HINT, false, 2));
  EXPECT_EQ(TipsComponent::lastTips, rt::Localization::Format("item_hint_ready", 2));
  EXPECT_TRUE(counter->ndAdd->activeSelf());
  EXPECT_FALSE(counter->ndCount->activeSelf());

  Click("btnHintCount");
  auto* shop = Top<CorvaleShopComponent>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->currentType, ShopType::Item);
  EXPECT_TRUE(shop->itemView->activeSelf());

  // The first entry is one hint for 100 diamonds: too dear at first.
  Click("ShopPropItem_0");
  ASSERT_NE(Top<LackDiamondsComponent>(), nullptr);
  Click("OnCloseClicked");
  // The shop stayed open underneath, so closing the dialog must uncover the same instance and not
  // a new one.
  ASSERT_EQ(Top<CorvaleShopComponent>(), shop);
  // The balance was 0, so 130 less the price of 100 leaves the 30 checked below, in the player's
  // record and on the home screen.
  pm->AddDiamonds(130);
  Click("ShopPropItem_0");
  ASSERT_NE(Top<GetItemComponent>(), nullptr);
  EXPECT_EQ(pm->GetDiamonds(), 30);
  Click("OnOkClicked");
  EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 1);
  EXPECT_TRUE(counter->ndCount->activeSelf());
  EXPECT_EQ(counter->lblCount->text, "1");
  EXPECT_EQ(Home()->ndDiamonds->lblDiamond->text, "30");

  Click("OnCloseClicked");
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  Click("PlayClicked");
  ASSERT_EQ(engine().activeScene(), "GameScene");
  ASSERT_NE(WormGameScene::Instance, nullptr);
  EXPECT_EQ(WormGameScene::Instance->config.id, 2);
  // The use recorded for level 2 by the earlier click is what the level finds. The bought hint was
  // still in hand when Play was pressed.
  EXPECT_TRUE(WormGameScene::Instance->IsItemInUse(ItemType::HINT));
}

TEST_F(HomeScreenTest, TheTabBarOpensOnHomeAndSlidesTheChosenPageIn) {
  Boot();
  LevelBottomTabs* tabs = Home()->tabs;
  ASSERT_NE(tabs, nullptr);
  // Fatal on purpose: pageX indexes the pages up to 4 without a check of its own.
  ASSERT_EQ(tabs->ndPages.size(), 5u);
  auto pageX = [&](int k) { return tabs->ndPages[k]->localPosition.x; };
  EXPECT_EQ(tabs->currentTabIndex, StartScene::kHomePage);
  EXPECT_FLOAT_EQ(pageX(StartScene::kHomePage), 0);

  struct Step {
    const char* tab;
    int page;
  };
  for (Step s : {Step{"ShopTab", StartScene::kShopPage}, Step{"LevelsTab", StartScene::kLevelsPage},
                 Step{"HomeTab", StartScene::kHomePage}}) {
    SCOPED_TRACE(s.tab);
    Click(s.tab);
    EXPECT_EQ(tabs->currentTabIndex, s.page);
    // The pages lie side by side, 720 units apart, with the chosen one at 0. With page 1 chosen,
    // page 0 would be at -720 and page 3 at 1440.
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(pageX(k), (k - s.page) * 720.0f) << k;
  }
}

// The banner decides when its screen starts: the file fetched at start-up shows on the next visit.
TEST_F(HomeScreenTest, TheCrossPromotionBannerShowsTheFetchedAppAndATapOpensItsStorePage) {
  httplib::Server server;
  server.set_keep_alive_max_count(1);  // no idle connection to wait for at the end
  // The system picks a free port, so the addresses inside the served JSON have to be put together
  // at run time.
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string store = "https://play.google.com/store/apps/details?id=com.orvane.tiles";
  // The handlers hold `store` and `base` by reference and run on the server's thread, so both
  // strings must live until that thread is joined.
  server.Get("/cross.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"open": true, "level": 1, "apps": [{"name": "Tiles", "google": ")" + store +
                        R"(", "imageUrl": ")" + base + R"(/tiles.gif"}], "urls": []})",
                    "application/json");
  });
  server.Get("/tiles.gif",
             [&](const httplib::Request&, httplib::Response& res) { res.set_content(kGif, "image/gif"); });
  // Listening blocks until the server is stopped, so it needs its own thread while the test drives
  // the engine.
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);
  // Keeps a proxy set in the environment from taking the loopback requests.
  setenv("NO_PROXY", "127.0.0.1", 1);

  CrossPromoManager::Instance()->crossUrl = base + "/cross.json";
  Boot();
  ASSERT_NE(Home()->crossProm, nullptr);
  EXPECT_FALSE(Home()->crossProm->node()->activeSelf()) << "nothing cached on the first start";
  auto deadline = std::chrono::steady_clock::now() + 10s;
  // The JSON has to arrive before the image address in it is known, so the loop waits until
  // neither a request nor a download is left. The deadline uses the real clock, since Advance has
  // no hold over sockets.
  while (rt::Http::PendingCount() > 0 || CrossPromoManager::Instance()->IsDownloading()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    rt::Http::Poll();
    std::this_thread::sleep_for(2ms);  // real sockets; the game itself never sleeps
  }
  ASSERT_EQ(CrossPromoManager::Instance()->GetCrossCfg().items.size(), 1u);
  // Fetching alone must not count as showing the banner.
  EXPECT_EQ(Tracked("CrossShowed"), 0);

  Click("LevelClicked");
  Click("OnBackClicked");
  ASSERT_EQ(engine().activeScene(), "StartScene");
  // Taken after the return, because the banner seen after Boot belonged to the earlier home scene.
  CrossProm* banner = Home()->crossProm;
  EXPECT_TRUE(banner->node()->activeInHierarchy());
  EXPECT_TRUE(banner->animatedImage->IsPlaying());
  EXPECT_EQ(Tracked("CrossShowed"), 1);

  Click("OnAdsClicked");
  // The device records the address it was asked to open, which must be the app's "google" entry.
  EXPECT_EQ(device.OpenedUrl(), store);
  EXPECT_EQ(Tracked("CrossClicked"), 1);

  // Must come before the join: it makes listen_after_bind return, and without it the join would
  // wait forever.
  server.stop();
  thread.join();
}

}  // namespace

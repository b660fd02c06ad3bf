// The skin store: pages and dots, tabs, wearing a skin, the bottom controls and the random unlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "config/ConfigMan.h"
#include "helpers/SkinFixture.h"
#include "player/CorvaleSkinComponent.h"
#include "player/CorvaleSkinItemComponent.h"
#include "player/CorvaleSkinPageComponent.h"
#include "player/DiamondsComponent.h"
#include "player/GetItemComponent.h"
#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/DialogManager.h"
#include "services/PageView.h"
#include "services/TTEventDispatcher.h"

namespace {

// The step for Run and Swipe; the test of the pulse uses a finer one.
constexpr int64_t kFrame = 16667;

class SkinStoreTest : public SkinFixture {
 protected:
  void SetUp() override {
    // Seeded before the base fixture, so the draws in these tests come out the same on each run.
    rt::Random::Seed(99);
    SkinFixture::SetUp();
    // The tests count on twelve skins in each family, which makes a page of nine and a page of
    // three.
    ASSERT_EQ(ConfigMan::Instance()->skinConfigs.size(), 12u);
    ASSERT_EQ(ConfigMan::Instance()->skin2Configs.size(), 12u);
  }

  static void Run(double seconds) { rt::Engine::Get().Advance(seconds, kFrame); }
  CorvaleSkinComponent* Open(ItemType type = ItemType::SKIN) {
    CorvaleSkinComponent* store = CorvaleSkinComponent::CreateAndPop(type);
    Run(0.3);  // past the opening animation
    return store;
  }
  // Id of every skin whose frame is shown, over every page of a family.
  static std::vector<int> Framed(const std::vector<CorvaleSkinPageComponent*>& pages) {
    // Cells without a skin and hidden cells are passed over. The result is a list, so a second
    // frame left on by mistake shows up as an extra id.
    std::vector<int> out;
    for (auto* page : pages)
      for (auto* item : page->items())
        if (item->skinConfig && item->node()->activeSelf() && item->spSelect->activeSelf())
          out.push_back(item->skinConfig->id);
    return out;
  }
  static CorvaleSkinItemComponent* Item(CorvaleSkinPageComponent* page, int id) {
    for (auto* item : page->items())
      if (item->skinConfig && item->skinConfig->id == id) return item;
    // Null means that the page does not hold this skin, so callers ask for ids they know to be on
    // it.
    return nullptr;
  }
  static std::vector<bool> Lit(const std::vector<rt::Node*>& dots) {
    std::vector<bool> out;
    for (rt::Node* d : dots) out.push_back(d->activeSelf());
    return out;
  }
  // A finger dragged across a page view by dx canvas units, then lifted; then the glide.
  static void Swipe(PageView* pv, float dx) {
    rt::Engine& e = rt::Engine::Get();
    // dx is in canvas units but the pointer works in screen units, hence the division by the
    // scale. A negative dx drags to the left, which brings in the next page.
    float s = rt::UILayout::CanvasScale();
    rt::Vec2 from = rt::UILayout::ScreenCenter(pv->node()), to{from.x + dx / s, from.y};
    e.input().PointerDown(0, from);
    e.Step(kFrame);
    // The finger moves in five equal parts with a frame after each, so the view sees a drag and
    // not a jump. For dx = -300 the steps lie 60 canvas units apart.
    for (int k = 1; k <= 5; ++k) {
      e.input().PointerMove(0, from + (to - from) * (k / 5.0f));
      e.Step(kFrame);
    }
    e.input().PointerUp(0, to);
    e.Step(kFrame);
    // Gives the page time to glide into place after the finger is lifted; the tests read the page
    // index only after that.
    Run(0.5);
  }

  // A pulse that was never started and one that was stopped both count as not pulsing.
  static bool Pulsing(const rt::TweenPtr& t) { return t && t->IsActive(); }
  // This is not the opposite of NoneInteractable: with some buttons on and some off both return
  // false. A test can thus demand that all six change together.
  static bool Interactable(const CorvaleSkinComponent& s) {
    for (rt::UIButton* b : {s.btnRandomUnlock, s.btnBirdOn, s.btnBirdOff, s.btnEggOn, s.btnEggOff, s.btnBack})
      if (!b->interactable) return false;
    return true;
  }
  static bool NoneInteractable(const CorvaleSkinComponent& s) {
    for (rt::UIButton* b : {s.btnRandomUnlock, s.btnBirdOn, s.btnBirdOff, s.btnEggOn, s.btnEggOff, s.btnBack})
      if (b->interactable) return false;
    return true;
  }
  static std::string SpriteOf(const GetItemComponent* dlg) {
    return dlg && dlg->itemImage && dlg->itemImage->sprite ? dlg->itemImage->sprite->name : "";
  }
  // Reads the text on the screen, not the stored balance, so a label that was not updated is
  // noticed.
  static std::string Balance(const CorvaleSkinComponent& s) { return s.ndDiamonds->lblDiamond->text; }
  static int Scatters() { return AudioPlayer::Instance()->CountPlayed("scatter_1"); }
};

TEST_F(SkinStoreTest, PagesOfNineSkinsSitSixHundredApartWithOneDotEach) {
  // 20 sheep skins: pages of 9, 9 and 2.
  std::vector<SkinConfig>& sheep = ConfigMan::Instance()->skinConfigs;
  std::vector<SkinConfig> more = sheep;
  // Adds ids 13 to 20 by copying the first skins again: 13 takes index 0 and 20 takes index 7.
  // Just the id is changed.
  for (int id = 13; id <= 20; ++id) {
    SkinConfig s = sheep[(id - 1) % 12];
    s.id = id;
    more.push_back(s);
  }
  // sheep refers to the live table, so this changes the configuration itself. It has to happen
  // before the store opens and builds its pages.
  sheep = more;
  CorvaleSkinComponent* store = Open();
  ASSERT_NE(store, nullptr);

  struct Family {
    const std::vector<CorvaleSkinPageComponent*>& pages;
    const std::vector<rt::Node*>& dots;
    std::vector<float> xs;
    std::vector<size_t> sizes;
  };
  // Pages are 600 apart and centred as a group, at (i - (n - 1) / 2) * 600. Three pages give -600,
  // 0 and 600; two give -300 and 300.
  for (const Family& f : {Family{store->skinPageViews, store->indicators, {-600, 0, 600}, {9, 9, 2}},
                          Family{store->eggSkinPageViews, store->eggIndicators, {-300, 300}, {9, 3}}}) {
    ASSERT_EQ(f.pages.size(), f.xs.size());
    for (size_t i = 0; i < f.pages.size(); ++i) {
      SCOPED_TRACE(i);
      CorvaleSkinPageComponent* page = f.pages[i];
      EXPECT_EQ(page->node()->localPosition, rt::Vec3(f.xs[i], 0, 0));
      EXPECT_EQ(page->skinConfigs.size(), f.sizes[i]);
      // Skins fill the pages in order of id, so the pages begin with 1, 10 and 19.
      EXPECT_EQ(page->skinConfigs.front().id, static_cast<int>(i * 9 + 1));
      // A page has nine cells however many skins it holds, and the spare ones are hidden. The
      // third sheep page shows two cells and hides seven.
      ASSERT_EQ(page->items().size(), 9u);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          CorvaleSkinItemComponent* item = page->items()[r * 3 + c];
          // Cells run row by row from the top left. Index 5 is row 1, column 2, and so lies at
          // (200, 0).
          EXPECT_EQ(item->node()->localPosition, rt::Vec3((c - 1) * 200.0f, 200.0f - r * 200.0f, 0));
          EXPECT_EQ(item->node()->activeSelf(), static_cast<size_t>(r * 3 + c) < f.sizes[i]);
        }
    }
    // A newly opened store lights the first dot of both families, whichever one is shown.
    std::vector<bool> lit(f.pages.size(), false);
    lit[0] = true;
    EXPECT_EQ(Lit(f.dots), lit);
  }
  EXPECT_EQ(store->pageView->GetMaxPageCount(), 3);
  EXPECT_EQ(store->currentSkinPageView, store->skinPageViews[0]);
  EXPECT_EQ(store->lbFreeDiamonds->text, "+50");
  EXPECT_EQ(store->lbGetSkinDiamonds->text, "200");
}

TEST_F(SkinStoreTest, TabsShowOneFamilyAtATime) {
  CorvaleSkinComponent* store = Open();
  // store is captured by reference, so after the store is opened again at the end of the test the
  // lambda reads the new dialog.
  auto shown = [&] {
    return std::vector<bool>{store->btnBirdOn->node()->activeSelf(), store->btnBirdOff->node()->activeSelf(),
                             store->btnEggOn->node()->activeSelf(),  store->btnEggOff->node()->activeSelf(),
                             store->birdView->activeSelf(),          store->eggView->activeSelf()};
  };
  // The order is that of the lambda: sheep tab on and off, wolf tab on and off, then the two
  // views. In the names, bird stands for the sheep and egg for the wolves.
  const std::vector<bool> sheep{true, false, false, true, true, false}, wolves{false, true, true, false, false, true};
  EXPECT_EQ(store->currentType, ItemType::SKIN);
  EXPECT_EQ(shown(), sheep);

  struct Step {
    const char* click;
    ItemType type;
    std::vector<bool> shown;
  };
  // A tab that is already on still makes the button sound, but it changes neither the family nor
  // the view.
  for (const Step& s : {Step{"btnEggOff", ItemType::EGG_SKIN, wolves}, Step{"btnEggOn", ItemType::EGG_SKIN, wolves},
                        Step{"btnBirdOff", ItemType::SKIN, sheep}, Step{"btnBirdOn", ItemType::SKIN, sheep}}) {
    SCOPED_TRACE(s.click);
    int buttons = AudioPlayer::Instance()->CountPlayed("button");
    Click(s.click);
    EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), buttons + 1);
    EXPECT_EQ(store->currentType, s.type);
    EXPECT_EQ(shown(), s.shown);
  }

  DialogManager::Instance()->CloseAll();
  store = Open(ItemType::EGG_SKIN);
  EXPECT_EQ(shown(), wolves);
}

TEST_F(SkinStoreTest, PressingAnOwnedSkinWearsItAndTheFrameFollows) {
  // Claimed before the store opens, so the cells are first drawn with skin 3 already owned.
  pm().SetClaimedSkin(3, ItemType::SKIN);
  CorvaleSkinComponent* store = Open();
  CorvaleSkinPageComponent* page = store->skinPageViews[0];
  // Both families start with skin 1 worn, and each keeps a frame of its own.
  EXPECT_EQ(Framed(store->skinPageViews), std::vector<int>{1});
  EXPECT_EQ(Framed(store->eggSkinPageViews), std::vector<int>{1});
  // An owned skin is drawn in the normal colour and one not owned in the outline colour. That
  // colour is the only mark, as the lock picture stays hidden on locked cells too.
  EXPECT_EQ(Item(page, 3)->spSkin->color, Item(page, 3)->normalMaterial);
  EXPECT_EQ(Item(page, 2)->spSkin->color, Item(page, 2)->outlineMaterial);
  EXPECT_EQ(Item(page, 2)->spSkin->sprite->name, "skin_2");
  for (auto* item : page->items()) EXPECT_FALSE(item->spLock->activeSelf());

  // events is the running total after the step. It goes 1, 1, 1, 2: pressing a locked skin or the
  // one already worn must not announce a change.
  struct Step {
    const char* click;
    int current;
    int events;
  };
  // A skin not owned only clicks; wearing the one worn already changes nothing.
  for (const Step& s : {Step{"skin_3", 3, 1}, Step{"skin_2", 3, 1}, Step{"skin_3", 3, 1}, Step{"skin_1", 1, 2}}) {
    SCOPED_TRACE(s.click);
    int buttons = AudioPlayer::Instance()->CountPlayed("button");
    Click(s.click);
    EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), buttons + 1);
    EXPECT_EQ(pm().GetCurrentSkinId(ItemType::SKIN), s.current);
    EXPECT_EQ(skinEvents, s.events);
    EXPECT_EQ(Framed(store->skinPageViews), std::vector<int>{s.current});
  }
  // The wolves are a family of their own.
  EXPECT_EQ(pm().GetCurrentSkinId(ItemType::EGG_SKIN), 1);
  EXPECT_EQ(Framed(store->eggSkinPageViews), std::vector<int>{1});
}

TEST_F(SkinStoreTest, RandomUnlockFlashesLockedCellsThenChargesWhenTheRewardCloses) {
  pm().AddDiamonds(200);
  CorvaleSkinComponent* store = Open();
  CorvaleSkinPageComponent* page = store->skinPageViews[0];
  // The balance equals the price of 200, so the comparison must include the equal case.
  EXPECT_TRUE(Pulsing(store->randomSequence));  // exactly the price is enough
  const int scatters = Scatters();
  Click("btnRandomUnlock");
  EXPECT_TRUE(store->isRandoming);
  // During a draw all six buttons and the dragging of pages are off, so the page being drawn from
  // cannot change under it.
  EXPECT_TRUE(NoneInteractable(*store));
  EXPECT_FALSE(store->pageView->horizontal);
  EXPECT_FALSE(Pulsing(store->randomSequence));
  // Stopping the pulse must also put the size back, or the button would freeze at whatever scale
  // it had reached.
  EXPECT_EQ(store->ndRandomUnlock->localScale, rt::Vec3(1, 1, 1));

  // Flashes: one frame at a time, only on skins not owned.
  std::set<int> flashed;
  // The first flash comes with the press itself, so at k = 0 one sound has already been counted.
  // Thirty flashes 0.1 s apart take three seconds.
  for (int k = 0; k < 30; ++k) {
    std::vector<int> framed = Framed(store->skinPageViews);
    ASSERT_EQ(framed.size(), 1u) << k;
    EXPECT_FALSE(pm().HasSkin(framed[0], ItemType::SKIN));
    flashed.insert(framed[0]);
    EXPECT_EQ(Scatters(), scatters + k + 1);
    Run(0.1);
  }
  // The frame has to wander over the page: flashing the same few cells again and again would not
  // do.
  EXPECT_GT(flashed.size(), 3u);
  EXPECT_EQ(Scatters(), scatters + 30);
  EXPECT_EQ(Framed(store->skinPageViews), std::vector<int>{});
  // The result is kept on the page when the flashing ends, but the player does not own it yet.
  // Reward skins are never the result.
  ASSERT_NE(page->skinConfig, nullptr);
  const int chosen = page->skinConfig->id;
  EXPECT_NE(page->skinConfig->type, SkinRewardType::Reward);
  EXPECT_FALSE(pm().HasSkin(chosen, ItemType::SKIN));

  // The reward dialog 0.2 s after the draw; the diamonds go when it closes.
  Run(0.18);
  EXPECT_EQ(Top<GetItemComponent>(), nullptr);
  Run(0.02);
  GetItemComponent* reward = Top<GetItemComponent>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->itemCount->text, "+1");
  EXPECT_EQ(SpriteOf(reward), "skin_" + std::to_string(chosen));
  // The balance is still full and the store still locked while the reward is on show; both change
  // only when the dialog closes.
  EXPECT_EQ(pm().GetDiamonds(), 200);
  EXPECT_TRUE(store->isRandoming);

  Click("OnOkClicked");
  EXPECT_TRUE(pm().HasSkin(chosen, ItemType::SKIN));
  EXPECT_EQ(pm().GetCurrentSkinId(ItemType::SKIN), chosen);
  EXPECT_EQ(pm().GetDiamonds(), 0);
  // Owning and wearing the new skin are announced together, as one event.
  EXPECT_EQ(skinEvents, 1);
  EXPECT_FALSE(store->isRandoming);
  EXPECT_TRUE(Interactable(*store));
  EXPECT_TRUE(store->pageView->horizontal);
  EXPECT_EQ(Framed(store->skinPageViews), std::vector<int>{chosen});
  // Nothing left to spend on: the free diamonds are offered.
  EXPECT_TRUE(Pulsing(store->freeDiamondSequence));
  EXPECT_FALSE(Pulsing(store->randomSequence));
  const auto& tracked = AnalyseManager::Instance()->tracked;
  EXPECT_TRUE(std::any_of(tracked.begin(), tracked.end(), [](auto& t) { return t.name == "RandomGetSkinBird"; }));
}

TEST_F(SkinStoreTest, RandomUnlocksTakeEveryLockedSkinOfThePageOnceThenStop) {
  // Six draws cost 1200 and leave 200, the price of one more, so a stop after the sixth cannot
  // come from a lack of diamonds.
  pm().AddDiamonds(200 * 7);
  CorvaleSkinComponent* store = Open();
  std::vector<int> drawn;
  for (int k = 0; k < 6; ++k) {
    Click("btnRandomUnlock");
    // A little more than the 3.2 s a draw needs, so the reward dialog is open and can be closed.
    Run(3.3);
    Click("OnOkClicked");
    // The drawn skin is put on at once, so the current id tells which one it was.
    drawn.push_back(pm().GetCurrentSkinId(ItemType::SKIN));
  }
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<int>{2, 3, 5, 6, 7, 9}));  // 4 and 8 are reward skins
  EXPECT_EQ(pm().GetDiamonds(), 200);
  // The page has nothing left to draw, so the button shows its other face, and the free diamonds
  // pulse although the balance would pay for a draw.
  EXPECT_TRUE(store->ndRandomUnlockAllUnlocked->activeSelf());
  EXPECT_FALSE(store->ndRandomUnlockNormal->activeSelf());
  EXPECT_TRUE(Pulsing(store->freeDiamondSequence));
  EXPECT_FALSE(Pulsing(store->randomSequence));

  // Nothing to draw: nothing is spent and no dialog opens.
  Click("btnRandomUnlock");
  // Longer than a whole draw, so one that started late would be seen.
  Run(4);
  EXPECT_FALSE(store->isRandoming);
  EXPECT_EQ(Top<CorvaleSkinComponent>(), store);
  EXPECT_EQ(pm().GetDiamonds(), 200);

  // The next page still has skins to draw.
  store->pageView->pageTo(1);
  EXPECT_EQ(store->currentPageIndex, 1);
  EXPECT_FALSE(store->ndRandomUnlockAllUnlocked->activeSelf());
  EXPECT_TRUE(Pulsing(store->randomSequence));
  Click("btnRandomUnlock");
  Run(3.3);
  Click("OnOkClicked");
  int last = pm().GetCurrentSkinId(ItemType::SKIN);
  // The second page holds 10, 11 and 12, and of these 11 may not come up. The fixed seed decides
  // between the other two, so both are accepted.
  EXPECT_TRUE(last == 10 || last == 12) << last;
  EXPECT_EQ(pm().GetDiamonds(), 0);
}

TEST_F(SkinStoreTest, WithoutTwoHundredDiamondsTheLackDialogOpensAndNothingIsDrawn) {
  // One diamond below the price, the nearest balance that has to fail.
  pm().AddDiamonds(199);
  CorvaleSkinComponent* store = Open();
  const int scatters = Scatters();
  Click("btnRandomUnlock");
  EXPECT_NE(Top<LackDiamondsComponent>(), nullptr);
  EXPECT_FALSE(store->isRandoming);
  // Waits for longer than a draw takes, to show that none starts behind the dialog.
  Run(4);
  EXPECT_EQ(Scatters(), scatters);
  EXPECT_EQ(pm().GetDiamonds(), 199);
}

TEST_F(SkinStoreTest, TheBottomPulsesTheOfferThatFitsTheBalanceAndThePage) {
  CorvaleSkinComponent* store = Open();
  EXPECT_TRUE(Pulsing(store->freeDiamondSequence));
  EXPECT_FALSE(Pulsing(store->randomSequence));
  EXPECT_TRUE(store->ndRandomUnlockNormal->activeSelf());
  EXPECT_FALSE(store->ndRandomUnlockAllUnlocked->activeSelf());
  EXPECT_EQ(Balance(*store), "0");

  // Enough diamonds now: the random unlock pulses, 1.05 / 1 / 0.95 / 1, 0.2 s a step.
  pm().AddDiamonds(250);
  // The store follows the balance while it is open: the pulse moves to the other button as soon as
  // the diamonds are added, and the button it leaves returns to full size.
  EXPECT_FALSE(Pulsing(store->freeDiamondSequence));
  EXPECT_EQ(store->ndFreeDiamonds->localScale, rt::Vec3(1, 1, 1));
  ASSERT_TRUE(Pulsing(store->randomSequence));
  // The pattern has four steps. The last two values repeat the first two, which shows that the
  // pulse starts over and does not end after one round.
  const float scales[] = {1.05f, 1.0f, 0.95f, 1.0f, 1.05f, 1.0f};
  for (float s : scales) {
    // A step finer than kFrame keeps each sample close to the end of a 0.2 s stage, where the
    // scale has reached its value.
    rt::Engine::Get().Advance(0.2, 10000);
    EXPECT_NEAR(store->ndRandomUnlock->localScale.x, s, 1e-4);
  }

  EXPECT_EQ(Balance(*store), "250");

  // A page whose only locked skins are reward skins counts as all unlocked.
  for (int id : {2, 3, 5, 6, 7, 9}) pm().SetClaimedSkin(id, ItemType::SKIN);
  pm().SetCurrentSkinId(2, ItemType::SKIN, true);
  // The balance is still 250, so here it is the page and not the money that moves the pulse to the
  // free diamonds.
  EXPECT_TRUE(store->ndRandomUnlockAllUnlocked->activeSelf());
  EXPECT_FALSE(store->ndRandomUnlockNormal->activeSelf());
  EXPECT_TRUE(Pulsing(store->freeDiamondSequence));
  EXPECT_FALSE(Pulsing(store->randomSequence));
  EXPECT_EQ(store->ndRandomUnlock->localScale, rt::Vec3(1, 1, 1));
  // The wolves' page is another matter.
  Click("btnEggOff");
  // The same 250 diamonds can buy something on this page, so the random unlock pulses again.
  EXPECT_FALSE(store->ndRandomUnlockAllUnlocked->activeSelf());
  EXPECT_TRUE(Pulsing(store->randomSequence));
}

TEST_F(SkinStoreTest, SwipingTheWolfTabToItsSecondPageDrawsFromThatPage) {
  pm().AddDiamonds(200);
  CorvaleSkinComponent* store = Open();
  Click("btnEggOff");
  // A drag of 300 is half the distance between two pages and is enough to turn one.
  Swipe(store->eggPageView, -300);
  EXPECT_EQ(store->currentEggPageIndex, 1);
  EXPECT_EQ(store->currentEggSkinPageView, store->eggSkinPageViews[1]);
  EXPECT_EQ(Lit(store->eggIndicators), (std::vector<bool>{false, true}));
  // The two families keep separate page positions, so the sheep remain on their first page.
  EXPECT_EQ(Lit(store->indicators), (std::vector<bool>{true, false}));
  EXPECT_EQ(store->currentPageIndex, 0);

  Click("btnRandomUnlock");
  // Exactly the time from the press to the reward dialog. Its picture is read before the dialog is
  // closed and compared with the skin worn afterwards.
  Run(3.2);
  std::string sprite = SpriteOf(Top<GetItemComponent>());
  EXPECT_TRUE(sprite == "wolf_skin_10" || sprite == "wolf_skin_12") << sprite;
  Click("OnOkClicked");
  int chosen = pm().GetCurrentSkinId(ItemType::EGG_SKIN);
  EXPECT_EQ("wolf_skin_" + std::to_string(chosen), sprite);
  EXPECT_TRUE(pm().HasSkin(chosen, ItemType::EGG_SKIN));
  // Both families use the same ids, so a claim must be stored for the id and the family together,
  // or the sheep with this id would be unlocked too.
  EXPECT_FALSE(pm().HasSkin(chosen, ItemType::SKIN));
  EXPECT_EQ(pm().GetCurrentSkinId(ItemType::SKIN), 1);

  // Swiping back lights the first dot again.
  Swipe(store->eggPageView, 300);
  EXPECT_EQ(Lit(store->eggIndicators), (std::vector<bool>{true, false}));
  EXPECT_EQ(store->currentEggSkinPageView, store->eggSkinPageViews[0]);
}

// The mouse wheel over the pages turns them as a swipe does, down to the next; not during a draw.
TEST_F(SkinStoreTest, TheWheelTurnsThePagesOfTheFamilyShown) {
  CorvaleSkinComponent* store = Open();
  // A negative notch turns to the next page, a positive one back. The half second lets the page
  // settle before it is read.
  auto wheel = [](PageView* pv, float notches) {
    rt::Engine::Get().input().Wheel(rt::UILayout::ScreenCenter(pv->node()), {0, notches});
    Run(0.5);
  };
  // The second turn forward meets the last of two pages and stays at 1, without wrapping round to
  // the first.
  for (auto [notches, page] : {std::pair{-1.0f, 1}, {-1.0f, 1}, {1.0f, 0}}) {
    wheel(store->pageView, notches);
    EXPECT_EQ(store->currentPageIndex, page) << "after " << notches;
    EXPECT_EQ(store->currentSkinPageView, store->skinPageViews[page]);
  }
  Click("btnEggOff");
  wheel(store->eggPageView, -1);
  EXPECT_EQ(Lit(store->eggIndicators), (std::vector<bool>{false, true}));
  EXPECT_EQ(store->currentPageIndex, 0);

  // The wolves are on their second page when the draw begins, so a wheel that still worked would
  // bring the index back to 0.
  pm().AddDiamonds(200);
  Click("btnRandomUnlock");
  // Half a second is well inside the 3.2 s of a draw, so the store is still locked when the index
  // is read.
  wheel(store->eggPageView, 1);
  EXPECT_EQ(store->currentEggPageIndex, 1) << "the pages stay put while a skin is drawn";
}

TEST_F(SkinStoreTest, TheStoreCannotBeLeftOrSwitchedDuringADraw) {
  auto& listeners = TTEventDispatcher::Instance()->m_dictListeners;
  // Counted before the store opens. Indexing makes an empty entry if there is none, so the size is
  // 0 where nobody listens yet.
  const size_t diamondListeners = listeners[Constant::UpdateDiamonds].size();
  const size_t skinListeners = listeners[Constant::UpdateSkin].size();
  pm().AddDiamonds(200);
  CorvaleSkinComponent* store = Open();
  Click("btnRandomUnlock");
  for (const char* name : {"btnBack", "btnEggOff", "btnRandomUnlock"})
    EXPECT_FALSE(rt::InputScript::Click(name)) << name;
  // Calls the handlers directly, past the disabled buttons: they have to refuse by themselves
  // while a draw runs.
  store->OnBackClicked();
  store->EggTabClicked();
  EXPECT_EQ(Top<CorvaleSkinComponent>(), store);
  EXPECT_EQ(store->currentType, ItemType::SKIN);
  Run(3.3);
  Click("OnOkClicked");
  Click("btnBack");
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  // The counts are back where they were, so the closed store has taken off its listeners. One left
  // behind would be called for a dialog that is gone.
  EXPECT_EQ(listeners[Constant::UpdateDiamonds].size(), diamondListeners);
  EXPECT_EQ(listeners[Constant::UpdateSkin].size(), skinListeners);
}

TEST_F(SkinStoreTest, TheFreeDiamondsButtonPlaysTheStoreVideoForTheDefaultReward) {
  CorvaleSkinComponent* store = Open();
  Click("WatchAdsGetDiamondsClicked");
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "skin_store");
  GetItemComponent* reward = Top<GetItemComponent>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->itemCount->text, "+50");
  Click("OnOkClicked");
  // The 50 diamonds are on the account once the reward dialog is closed. The label gets another
  // second before it is compared.
  EXPECT_EQ(pm().GetDiamonds(), 50);
  Run(1);
  EXPECT_EQ(Balance(*store), "50");

  // A video that does not pay changes nothing.
  StoreMan::Instance()->rewardVideoResult = false;
  Click("WatchAdsGetDiamondsClicked");
  // The store itself is on top, so no reward dialog was opened for the video that did not pay.
  EXPECT_EQ(Top<CorvaleSkinComponent>(), store);
  EXPECT_EQ(pm().GetDiamonds(), 50);
}

}  // namespace

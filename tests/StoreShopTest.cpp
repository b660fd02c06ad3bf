// The shop dialog: what its pages list and where, its tabs, and the diamond entries.
#include <gtest/gtest.h>

#include "StoreTestKit.h"
#include "player/CorvaleShopComponent.h"
#include "player/CorvaleShopItemComponent.h"
#include "player/CorvaleShopPageComponent.h"
#include "player/CorvaleShopPropItemComponent.h"
#include "player/GetItemComponent.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"

namespace {
using namespace storekit;

// Fills the in-memory store tables, opens the shop dialog and reads the resulting node tree back.
// Tests that need particular entries write them to the ConfigMan singleton before CreateAndPop, so
// the pages are built from them. The component pointer returned by CreateAndPop then gives the
// views, tab buttons and page contents to check, and clicks go through the input script by button
// name. Diamond offers are paid through StoreMan's rewardVideoResult switch, so no ad has to load.
StoreConfig Entry(int id, StoreType type, int count, float price, bool popular = false) {
  StoreConfig c;
  c.id = id;
  c.type = type;
  c.count = count;
  c.price = price;
  c.image = type == StoreType::Diamonds ? "diamond" : "icon_hint";
  c.popular = popular;
  return c;
}

// Collects the T components below content in the order GetComponentsInChildren delivers them. The
// grid test depends on that order, because it matches position i in the vector with itemIndex,
// config id and cell i.
template <typename T>
std::vector<T*> Entries(rt::Node* content) {
  std::vector<T*> out;
  content->GetComponentsInChildren(out);
  return out;
}

class StoreShop : public StoreTest {};

TEST_F(StoreShop, PagesListUpToNineEntriesRowByRowBelowTheirAnchors) {
  ConfigMan* config = ConfigMan::Instance();
  config->storeConfigList.clear();
  // Eleven free diamond entries are two more than a page shows, so ids 10 and 11 must be cut off.
  for (int i = 1; i <= 11; ++i) config->storeConfigList.push_back(Entry(i, StoreType::Diamonds, 10 * i, 0));
  // Paid diamonds and other kinds stay off the diamonds page.
  config->storeConfigList.insert(config->storeConfigList.begin() + 1, Entry(90, StoreType::Diamonds, 300, 6));
  // Entry 90 already sits at index 1, so index 3 falls between ids 2 and 3. The list now starts 1,
  // 90, 2, 91, 3, which puts both strangers inside the first nine places, where a wrong filter
  // would show.
  config->storeConfigList.insert(config->storeConfigList.begin() + 3, Entry(91, StoreType::Hint, 1, 0));
  config->storeConfigList.push_back(Entry(92, StoreType::Diamonds, 5, -1));
  config->itemStoreConfigs.clear();
  // The item page reads its own table. These entries carry prices from 10 to 100 and are listed
  // all the same, unlike paid entries on the diamonds page.
  for (int i = 1; i <= 10; ++i) config->itemStoreConfigs.push_back(Entry(i, StoreType::Hint, i, 10.0f * i));

  auto* shop = CorvaleShopComponent::CreateAndPop(ShopType::Diamonds);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->diamondsPageContent->localPosition.y, -20);
  EXPECT_EQ(shop->itemPageContent->localPosition.y, -20);

  auto* page = shop->diamondsPageContent->GetComponentInChildren<CorvaleShopPageComponent>();
  ASSERT_NE(page, nullptr);
  std::vector<int> ids;
  for (auto& c : page->storeConfigs) ids.push_back(c.id);
  // Ids 90 and 91 are skipped without using up a place; otherwise the page would end at 7 instead
  // of 9.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Three columns 190 apart and three rows 236 apart, with y growing upwards, so the first row is
  // at 236. Index 5, for example, is column 5 % 3 = 2 and row 5 / 3 = 1, which gives {190, 0}.
  const rt::Vec2 cells[] = {{-190, 236}, {0, 236},     {190, 236}, {-190, 0},  {0, 0},
                            {190, 0},    {-190, -236}, {0, -236},  {190, -236}};
  auto diamonds = Entries<CorvaleShopItemComponent>(shop->diamondsPageContent);
  // Fatal on purpose: the loop below indexes cells, which has exactly nine elements.
  ASSERT_EQ(diamonds.size(), 9u);
  for (size_t i = 0; i < diamonds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(diamonds[i]->itemIndex, static_cast<int>(i));
    EXPECT_EQ(diamonds[i]->storeConfig.id, static_cast<int>(i) + 1);
    EXPECT_EQ(diamonds[i]->node()->localPosition.x, cells[i].x);
    EXPECT_EQ(diamonds[i]->node()->localPosition.y, cells[i].y);
  }
  auto items = Entries<CorvaleShopPropItemComponent>(shop->itemPageContent);
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[8]->storeConfig.id, 9);
  EXPECT_EQ(items[8]->node()->localPosition.x, 190);
  EXPECT_EQ(items[8]->node()->localPosition.y, -236);
}

TEST_F(StoreShop, TabsShowOneViewAndItsButtons) {
  struct Row {
    ShopType type;
    bool diamondsOn, diamondsOff, itemOn, itemOff, diamondsView, itemView;
  };
  // The tab being shown has its On button visible and its Off button hidden, and the other tab has
  // the reverse.
  const Row rows[] = {
      {ShopType::Diamonds, true, false, false, true, true, false},
      {ShopType::Item, false, true, true, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    auto* shop = CorvaleShopComponent::CreateAndPop(row.type);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->currentType, row.type);
    EXPECT_EQ(shop->btnDiamondsOn->node()->activeSelf(), row.diamondsOn);
    EXPECT_EQ(shop->btnDiamondsOff->node()->activeSelf(), row.diamondsOff);
    EXPECT_EQ(shop->btnItemOn->node()->activeSelf(), row.itemOn);
    EXPECT_EQ(shop->btnItemOff->node()->activeSelf(), row.itemOff);
    EXPECT_EQ(shop->diamondsView->activeSelf(), row.diamondsView);
    EXPECT_EQ(shop->itemView->activeSelf(), row.itemView);
    // Each round opens its own dialog, so the last one is closed before the next tab type is
    // tried.
    DialogManager::Instance()->CloseAll();
  }

  auto* shop = CorvaleShopComponent::CreateAndPop(ShopType::Diamonds);
  Advance(0.5);
  Click("btnItemOff");
  EXPECT_EQ(shop->currentType, ShopType::Item);
  EXPECT_TRUE(shop->itemView->activeSelf());
  EXPECT_FALSE(shop->diamondsView->activeSelf());
  // SetUp cleared the list of played sounds and the loop above clicked nothing, so exactly one
  // click is counted.
  EXPECT_EQ(Played("button"), 1);
  // The tab already shown: nothing changes.
  shop->itemView->SetActive(false);
  // The view was hidden by hand just before. If a click on the current tab applied the tab again,
  // the view would come back; staying hidden shows that the switch is skipped, while the click
  // sound still plays.
  Click("btnItemOn");
  EXPECT_FALSE(shop->itemView->activeSelf());
  EXPECT_EQ(Played("button"), 2);
  Click("btnDiamondsOff");
  EXPECT_TRUE(shop->diamondsView->activeSelf());
  EXPECT_TRUE(shop->btnItemOff->node()->activeSelf());

  // Item2 matches neither view, so selecting it hides both.
  shop->SetCurrentTab(ShopType::Item2);
  EXPECT_FALSE(shop->diamondsView->activeSelf());
  EXPECT_FALSE(shop->itemView->activeSelf());

  Click("OnCloseClicked");
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
}

TEST_F(StoreShop, OpeningHidesTheBannerAndListensWhileOpen) {
  MediationManager* mm = MediationManager::Instance();
  // Both flags are set directly, which gives the dialog a banner to hide without any ad being
  // loaded.
  mm->_showBannerAsked = mm->_isBannerShowing = true;
  auto* shop = CorvaleShopComponent::CreateAndPop(ShopType::Diamonds);
  Frame();
  EXPECT_FALSE(mm->_isBannerShowing);
  EXPECT_FALSE(mm->_showBannerAsked);
  auto* bus = TTEventDispatcher::Instance();
  // The lookup needs the event, the object and the member function together, so it finds this
  // dialog's own registration.
  EXPECT_TRUE(bus->HasEventListener(Constant::UpdateDiamonds, shop, &CorvaleShopComponent::OnUpdateDiamonds));
  Click("OnCloseClicked");
  // A registration left behind would keep sending diamond updates to a closed dialog.
  EXPECT_FALSE(bus->HasEventListener(Constant::UpdateDiamonds, shop, &CorvaleShopComponent::OnUpdateDiamonds));
}

TEST_F(StoreShop, DiamondEntryShowsItsOfferAndPaysItsCountAfterAVideo) {
  ConfigMan* config = ConfigMan::Instance();
  config->storeConfigList = {Entry(1, StoreType::Diamonds, 50, 0), Entry(2, StoreType::Diamonds, 120, 0, true)};
  auto* shop = CorvaleShopComponent::CreateAndPop(ShopType::Diamonds);
  auto entries = Entries<CorvaleShopItemComponent>(shop->diamondsPageContent);
  ASSERT_EQ(entries.size(), 2u);
  for (auto* e : entries) {
    SCOPED_TRACE(e->itemIndex);
    EXPECT_TRUE(e->ndWatchAds->activeSelf());
    // Entry 1 is not popular and entry 2 is, so the badge is checked both hidden and shown.
    EXPECT_EQ(e->ndPopular->activeSelf(), e->storeConfig.popular);
    EXPECT_EQ(e->lblCount->text, "+" + std::to_string(e->storeConfig.count));
    EXPECT_EQ(e->spItem->sprite->name, "diamond");
    EXPECT_EQ(e->spItem->node()->GetComponent<rt::RectTransform>()->sizeDelta, e->spItem->sprite->size);
  }
  Advance(0.5);

  StoreMan::Instance()->rewardVideoResult = false;
  // Button names count from zero: ShopItem_1 is the second entry, the one worth 120.
  Click("ShopItem_1");
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "store_diamonds");
  // Top gives null when the top dialog lacks the requested component. The shop is still on top
  // here, so null means that no reward dialog opened.
  EXPECT_EQ(Top<GetItemComponent>(), nullptr);

  StoreMan::Instance()->rewardVideoResult = true;
  Click("ShopItem_1");
  auto* reward = Top<GetItemComponent>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->itemImage->sprite->name, "diamond");
  EXPECT_EQ(reward->itemCount->text, "+120");
  // The paid video only opens the reward dialog. The balance changes when OK is clicked, so it is
  // read on both sides of that click.
  EXPECT_EQ(Diamonds(), 0);
  Click("OnOkClicked");
  EXPECT_EQ(Diamonds(), 120);
  EXPECT_EQ(Top<CorvaleShopComponent>(), shop);
}

}  // namespace

/*
 * Builds and runs the shop dialog with its two tabs, one for diamonds and one for items.
 * CreateAndPop makes the view, lets InitShop fill both pages from the configuration, selects the
 * requested tab and then pops the dialog up. Switching tabs afterwards just shows and hides nodes
 * that already exist, with currentType remembering which tab is showing. The diamonds listener is
 * added in Start and removed in OnDestroy.
 */
#include "player/CorvaleShopComponent.h"

#include <functional>
#include <string>
#include <vector>

#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "player/CorvaleShopPageComponent.h"
#include "player/DiamondsComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr float kPanelW = 660, kPanelH = 1060;

// Makes one tab button with its caption as a separate bold text, so that the caption can have its
// own colour. The button's own label is left empty.
rt::UIButton* Tab(rt::Node* parent, const std::string& name, const std::string& sprite, const std::string& label,
                  float x, rt::Color ink, std::function<void()> onClick) {
  using namespace rt;
  UIButton* tab = ui::Button(parent, name, kUIAtlas, sprite, "", ui::kTop, {x, -170}, {270, 84}, std::move(onClick));
  UIText* text = ui::Text(tab->node(), "Text", label, 36, ink, ui::kCenter, {0, 2}, {240, 60});
  text->bold = true;
  return tab;
}

// Builds the template's node tree and stores the nodes that are needed later in the component on
// the root. The page contents stay empty here, as InitShop fills them for each shop opened.
rt::Node* BuildShopView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "ShopView");
  auto* shop = root->AddComponent<CorvaleShopComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, -10}, {kPanelW, kPanelH})->node();
  UIText* title = ui::Text(panel, "lblTitle", Localization::Get("shop_title"), 54, kInk, ui::kTop, {0, -66}, {300, 76});
  title->bold = true;
  // Over the home bar's balance, the screen the shop is opened from.
  DiamondsComponent::Create(root, ui::kTopRight, {-134, -58});
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-52, -60}, {68, 68},
                 [shop] { shop->OnCloseClicked(); });

  const std::string diamonds = Localization::Get("shop_tab_diamonds");
  const std::string items = Localization::Get("shop_tab_items");
  const Color on = kInk, off = Color::Rgb(120, 98, 80);
  // A tab is a pair of buttons at the same spot, x -140 for diamonds and 140 for items.
  // SetCurrentTab keeps one button of each pair active, so the look changes without swapping
  // sprites.
  shop->btnDiamondsOn =
      Tab(panel, "btnDiamondsOn", "tab_on", diamonds, -140, on, [shop] { shop->DiamondsTabClicked(); });
  shop->btnDiamondsOff =
      Tab(panel, "btnDiamondsOff", "tab_off", diamonds, -140, off, [shop] { shop->DiamondsTabClicked(); });
  shop->btnItemOn = Tab(panel, "btnItemOn", "tab_on", items, 140, on, [shop] { shop->ItemTabClicked(); });
  shop->btnItemOff = Tab(panel, "btnItemOff", "tab_off", items, 140, off, [shop] { shop->ItemTabClicked(); });
  ui::Solid(panel, "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -214}, {kPanelW - 60, 3})->raycastTarget = false;

  // Below the tabs: one view per tab, each with its page content in the middle.
  const float viewH = kPanelH - 240;
  // viewH is 1060 - 240 = 820, and the offset 820 / 2 + 10 = 420 is half that height plus a gap of
  // 10. Both views share one place because they are not shown together.
  Node* dView = ui::Rect(panel, "diamondsView", ui::kBottom, {0, viewH / 2 + 10}, {kPanelW - 40, viewH});
  Node* iView = ui::Rect(panel, "itemView", ui::kBottom, {0, viewH / 2 + 10}, {kPanelW - 40, viewH});
  shop->diamondsView = dView;
  shop->itemView = iView;
  shop->diamondsPageContent = ui::Rect(dView, "diamondsPageContent", ui::kCenter, {0, 0}, {570, 708});
  shop->itemPageContent = ui::Rect(iView, "itemPageContent", ui::kCenter, {0, 0}, {570, 708});

  // Built on the diamonds tab.
  shop->btnDiamondsOff->node()->SetActive(false);
  // This starting state must agree with the initial currentType. SetCurrentTab returns early for
  // the tab it already holds, so opening on the diamonds tab relies on what is set here.
  shop->btnItemOn->node()->SetActive(false);
  iView->SetActive(false);
  return root;
}
}  // namespace

void CorvaleShopComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildShopView); }

CorvaleShopComponent* CorvaleShopComponent::CreateAndPop(ShopType type) {
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  CorvaleShopComponent* shop = CreateView<CorvaleShopComponent>(kViewPath);
  if (!shop) return nullptr;
  // Pages and tab are settled before Popup, so the dialog does not appear with empty pages or on
  // the wrong tab.
  shop->InitShop();
  shop->SetCurrentTab(type);
  shop->Popup();
  return shop;
}

void CorvaleShopComponent::Start() {
  TTEventDispatcher::Instance()->AddEventListener(Constant::UpdateDiamonds, this,
                                                  &CorvaleShopComponent::OnUpdateDiamonds);
  // Tells OnDestroy that there is a listener to remove, for a shop that goes before Start has run.
  listening_ = true;
  AdsManager::Instance()->RemoveBannerAd("top");
}

void CorvaleShopComponent::OnDestroy() {
  // HasInstance is asked first so that teardown does not call on a dispatcher that no longer
  // exists.
  if (listening_ && TTEventDispatcher::HasInstance())
    TTEventDispatcher::Instance()->RemoveEventListener(Constant::UpdateDiamonds, this,
                                                       &CorvaleShopComponent::OnUpdateDiamonds);
  listening_ = false;
}

void CorvaleShopComponent::OnUpdateDiamonds(const std::any&) {}

// Meant to run once per shop: a second call would add another page to each content and lower it by
// a further 20.
void CorvaleShopComponent::InitShop() {
  ConfigMan* config = ConfigMan::Instance();
  // Holds copies of the diamond entries with a price of 0 or less; entries with a real price are
  // left out of this page.
  std::vector<StoreConfig> free;
  for (StoreConfig* s : config->GetDiamondsConfigList(PlayerMan::Instance()->GetGroup(ABTestType::Level)))
    if (s->price <= 0) free.push_back(*s);
  if (diamondsPageContent) {
    CorvaleShopPageComponent::Create(diamondsPageContent, free, ShopType::Diamonds);
    diamondsPageContent->localPosition.y -= kPageOffsetY;
  }
  if (itemPageContent) {
    CorvaleShopPageComponent::Create(itemPageContent, config->GetStoreItemConfigList(), ShopType::Item);
    itemPageContent->localPosition.y -= kPageOffsetY;
  }
}

void CorvaleShopComponent::SetCurrentTab(ShopType type) {
  if (type == currentType) return;
  currentType = type;
  // The on button, its off twin and the view of a tab follow from one flag, so they cannot
  // disagree.
  const bool diamonds = type == ShopType::Diamonds, item = type == ShopType::Item;
  if (btnDiamondsOn) btnDiamondsOn->node()->SetActive(diamonds);
  if (btnDiamondsOff) btnDiamondsOff->node()->SetActive(!diamonds);
  if (btnItemOn) btnItemOn->node()->SetActive(item);
  if (btnItemOff) btnItemOff->node()->SetActive(!item);
  if (diamondsView) diamondsView->SetActive(diamonds);
  if (itemView) itemView->SetActive(item);
}

void CorvaleShopComponent::DiamondsTabClicked() {
  PlayButtonSound();
  SetCurrentTab(ShopType::Diamonds);
}

void CorvaleShopComponent::ItemTabClicked() {
  PlayButtonSound();
  SetCurrentTab(ShopType::Item);
}

void CorvaleShopComponent::OnCloseClicked() {
  if (node()->destroyed()) return;
  PlayButtonSound();
  Close();
}

/*
 * Builds and runs the skin store, which has one paged grid for each of two skin families.
 * CreateAndPop makes the view, and InitWith builds the pages of both families, selects a tab and
 * brings the bottom buttons up to date. Tab switches, page turns and the diamond and skin events
 * all lead to RefreshBottom. A random unlock locks the controls through isRandoming, plays the
 * draw on the current page, shows the skin won and unlocks again in OnRandomSkinClaimed.
 */
#include "player/CorvaleSkinComponent.h"

#include <cmath>
#include <span>
#include <string>

#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "config/SkinConfig.h"
#include "player/CorvaleSkinItemComponent.h"
#include "player/CorvaleSkinPageComponent.h"
#include "player/DiamondsComponent.h"
#include "player/GetItemComponent.h"
#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/RewardDraws.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/Constant.h"
#include "services/PageView.h"
#include "services/TTEventDispatcher.h"
#include "services/Utils.h"

namespace {
using namespace rt;

constexpr Color kInk = Color::Rgb(58, 45, 42);
constexpr Color kWhite = Color::Rgb(255, 255, 255);
constexpr float kPanelW = 680, kPanelH = 1140;
constexpr float kDotGap = 40;

UIText* Label(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
              Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, text, size, color, anchor, pos, box);
  t->bold = true;
  return t;
}

// A centred label with a translucent dark outline, used for the lettering on the coloured buttons.
UIText* WhiteLabel(Node* parent, const std::string& name, const std::string& text, float size, Vec2 pos, Vec2 box) {
  UIText* t = Label(parent, name, text, size, kWhite, ui::kCenter, pos, box);
  t->outlineColor = Color::Rgb(0, 0, 0, 100);
  t->outlineWidth = 2;
  return t;
}

// A square picture that keeps its proportions and lets clicks through to the button it lies on.
UIImage* Icon(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite, Vec2 pos,
              float size) {
  UIImage* img = ui::Image(parent, name, atlas, sprite, ui::kCenter, pos, {size, size});
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

// A tab: picture, portrait and caption; the "on" look is raised and dark-lettered.
UIButton* Tab(Node* parent, const std::string& name, bool on, const std::string& portrait, const std::string& caption,
              float x, std::function<void()> onClick) {
  // The y offset is half the height, 46 for the raised look and 40 for the flat one, so both rest
  // on the same bottom line.
  const Vec2 size = on ? Vec2{220, 92} : Vec2{210, 80};
  UIButton* b = ui::Button(parent, name, kUIAtlas, on ? "tab_on" : "tab_off", "", ui::kBottom, {x, size.y / 2}, size,
                           std::move(onClick));
  // A scale of 1 keeps the tab from changing size while it is pressed.
  b->pressedScale = 1;
  Icon(b->node(), "icon", kSkinsAtlas, portrait, {-66, 2}, on ? 64 : 56);
  UIText* t = Label(b->node(), "Text", caption, on ? 34 : 30, on ? kInk : Color::Rgb(120, 100, 90), ui::kCenter,
                    {38, 0}, {124, 50});
  t->align = UIText::Align::Left;
  return b;
}

// One family's view: a paged grid over a light well, and a row of dots under it.
Node* FamilyView(Node* panel, const std::string& name, Node** content, PageView** pages) {
  // Returns the view and hands back the page content and the PageView through the two pointers,
  // both of which must be valid. BuildPages later looks up "ndIndicators" by name to place the
  // dots, so that name has to stay the same in both places.
  Node* view = ui::Rect(panel, name, ui::kTop, {0, -590}, {kPanelW - 40, 740});
  UIImage* well = ui::Sliced(view, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW - 40, 740});
  well->color = Color::Rgb(250, 226, 186);
  PageView* pv = PageView::Create(view, name == "birdView" ? "pageView" : "eggPageView", ui::kTop, {0, -310},
                                  {CorvaleSkinComponent::kPageWidth, 600});
  *pages = pv;
  *content = pv->content;
  ui::Rect(view, "ndIndicators", ui::kBottom, {0, 46}, {kPanelW - 80, 40});
  return view;
}

// Builds the template's node tree and stores what the component needs later. Pages and dots are
// missing here, since BuildPages makes them from the skin tables.
Node* BuildSkinView(Node* parent) {
  Node* root = ui::Fill(parent, "SkinView");
  auto* store = root->AddComponent<CorvaleSkinComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, -10}, {kPanelW, kPanelH})->node();
  UIText* title =
      Label(panel, "lblTitle", Localization::Get("skin_title"), 54, kInk, ui::kTopLeft, {250, -66}, {260, 76});
  title->align = UIText::Align::Left;
  store->btnBack = ui::IconButton(panel, "btnBack", kUIAtlas, "icon_back", ui::kTopLeft, {64, -64}, {76, 76},
                                  [store] { store->OnBackClicked(); });

  store->ndDiamonds = DiamondsComponent::Create(panel, ui::kTopRight, {-150, -64});

  // Tabs sit on the families' well.
  Node* tabs = ui::Rect(panel, "ndTabs", ui::kTop, {0, -176}, {kPanelW - 40, 100});
  const std::string sheep = Localization::Get("skin_tab_sheep"), wolves = Localization::Get("skin_tab_wolf");
  // Each family has an off and an on button at the same x, -118 or 118. They are all created
  // active; SetCurrentTab hides all four and then shows the two that fit the tab.
  store->btnBirdOff = Tab(tabs, "btnBirdOff", false, "skin_1", sheep, -118, [store] { store->BirdTabClicked(); });
  store->btnEggOff = Tab(tabs, "btnEggOff", false, "wolf_skin_1", wolves, 118, [store] { store->EggTabClicked(); });
  store->btnBirdOn = Tab(tabs, "btnBirdOn", true, "skin_1", sheep, -118, [store] { store->BirdTabClicked(); });
  store->btnEggOn = Tab(tabs, "btnEggOn", true, "wolf_skin_1", wolves, 118, [store] { store->EggTabClicked(); });

  store->birdView = FamilyView(panel, "birdView", &store->skinPageContent, &store->pageView);
  store->eggView = FamilyView(panel, "eggView", &store->eggSkinPageContent, &store->eggPageView);
  // The family views were added after the tab row, so the row is moved behind them in the child
  // order to be drawn over their wells.
  tabs->SetAsLastSibling();

  // Bottom: random unlock and free diamonds.
  Node* bottom = ui::Rect(panel, "ndBottom", ui::kBottom, {0, 104}, {kPanelW - 40, 130});
  store->ndRandomUnlock = ui::Rect(bottom, "ndRandomUnlock", ui::kCenter, {-150, 0}, {290, 118});
  store->btnRandomUnlock = ui::Button(store->ndRandomUnlock, "btnRandomUnlock", kUIAtlas, "btn_green", "", ui::kCenter,
                                      {0, 0}, {290, 118}, [store] { store->DiamondGetSkinClicked(); });
  Node* unlock = store->btnRandomUnlock->node();
  // The unlock button has two faces in the same place, one with the price and one saying that
  // everything is unlocked. RefreshBottom shows one of them.
  store->ndRandomUnlockNormal = ui::Rect(unlock, "ndRandomUnlockNormal", ui::kCenter, {0, 0}, {290, 118});
  WhiteLabel(store->ndRandomUnlockNormal, "lblRandomUnlock", Localization::Get("skin_random_unlock"), 30, {0, 22},
             {250, 40});
  Icon(store->ndRandomUnlockNormal, "icon", kUIAtlas, "diamond", {-34, -24}, 44);
  // Placeholder text; RefreshBottom writes the price of the current family here.
  store->lbGetSkinDiamonds =
      WhiteLabel(store->ndRandomUnlockNormal, "lbGetSkinDiamonds", "200", 36, {30, -24}, {100, 44});
  store->ndRandomUnlockAllUnlocked = ui::Rect(unlock, "ndRandomUnlockAllUnlocked", ui::kCenter, {0, 0}, {290, 118});
  UIText* all = WhiteLabel(store->ndRandomUnlockAllUnlocked, "lblAllUnlocked", Localization::Get("skin_all_unlocked"),
                           32, {0, 2}, {250, 90});
  all->wrap = true;

  store->ndFreeDiamonds = ui::Rect(bottom, "ndFreeDiamonds", ui::kCenter, {150, 0}, {290, 118});
  UIButton* free = ui::Button(store->ndFreeDiamonds, "WatchAdsGetDiamondsClicked", kUIAtlas, "btn_orange", "",
                              ui::kCenter, {0, 0}, {290, 118}, [store] { store->WatchAdsGetDiamondsClicked(); });
  WhiteLabel(free->node(), "lblFreeDiamonds", Localization::Get("skin_free_diamonds"), 30, {0, 22}, {250, 40});
  Icon(free->node(), "video", kUIAtlas, "video", {-62, -24}, 44);
  Icon(free->node(), "icon", kUIAtlas, "diamond", {-14, -24}, 44);
  store->lbFreeDiamonds = WhiteLabel(free->node(), "lbFreeDiamonds", "+50", 36, {46, -24}, {100, 44});
  return root;
}
}  // namespace

void CorvaleSkinComponent::RegisterTemplate() { Resources::RegisterTemplate(GamePath(kViewPath), BuildSkinView); }

CorvaleSkinComponent* CorvaleSkinComponent::CreateAndPop(ItemType type) {
  if (!Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  // BuildPages instantiates skin pages by path and does not register the template itself, so it
  // has to be there before InitWith runs.
  if (!Resources::HasTemplate(GamePath(CorvaleSkinPageComponent::kViewPath)))
    CorvaleSkinPageComponent::RegisterTemplate();
  auto* store = CreateView<CorvaleSkinComponent>(kViewPath);
  if (!store) return nullptr;
  store->InitWith(type);
  store->Popup();
  return store;
}

void CorvaleSkinComponent::Awake() {
  auto* bus = TTEventDispatcher::Instance();
  bus->AddEventListener(Constant::UpdateDiamonds, this, &CorvaleSkinComponent::OnUpdateDiamonds);
  bus->AddEventListener(Constant::UpdateSkin, this, &CorvaleSkinComponent::OnUpdateSkin);
}

void CorvaleSkinComponent::OnDestroy() {
  // With no target only the tween is stopped; the scale of a node that is going away does not
  // matter.
  StopPulse(randomSequence, nullptr);
  StopPulse(freeDiamondSequence, nullptr);
  // These handlers capture this component, so they must not stay behind in the page views.
  if (pageView) pageView->OnPageChanged = nullptr;
  if (eggPageView) eggPageView->OnPageChanged = nullptr;
  auto* bus = TTEventDispatcher::Instance();
  bus->RemoveEventListener(Constant::UpdateDiamonds, this, &CorvaleSkinComponent::OnUpdateDiamonds);
  bus->RemoveEventListener(Constant::UpdateSkin, this, &CorvaleSkinComponent::OnUpdateSkin);
}

// The pages come first because SetCurrentTab refreshes the bottom from the current page. The
// refresh at the end is still needed: SetCurrentTab returns without one when the type is already
// current.
void CorvaleSkinComponent::InitWith(ItemType type) {
  BuildPages(ItemType::SKIN);
  BuildPages(ItemType::EGG_SKIN);
  if (lbFreeDiamonds) lbFreeDiamonds->text = "+" + std::to_string(kFreeDiamonds);
  SetCurrentTab(type);
  RefreshBottom();
}

// Fills one family's grid: pages, dots, the current page and the page change handler. The flag
// below picks that family's set of members, so the rest of the method is the same for both. It
// appends to the lists and is therefore meant to run once per family.
void CorvaleSkinComponent::BuildPages(ItemType type) {
  const bool sheep = type == ItemType::SKIN;
  // Held by reference because the spans given to the pages look into this table; a local copy
  // would be gone when the method returns.
  std::vector<SkinConfig>& table = ConfigMan::Instance()->GetSkinConfigs(type);
  Node* content = sheep ? skinPageContent : eggSkinPageContent;
  PageView* pv = sheep ? pageView : eggPageView;
  auto& pages = sheep ? skinPageViews : eggSkinPageViews;
  auto& dots = sheep ? indicators : eggIndicators;
  if (!content || !pv) return;

  const int skinCount = static_cast<int>(table.size());
  // Rounds up, so a partly filled page counts. If a page held 9 skins, 20 skins would give (20 +
  // 8) / 9 = 3 pages, and an empty table gives none.
  const int pageCount = (skinCount + PageSkinCount - 1) / PageSkinCount;
  const std::string pagePath = GamePath(CorvaleSkinPageComponent::kViewPath);
  for (int i = 0; i < pageCount; ++i) {
    Node* view = Resources::Instantiate(pagePath, content);
    auto* page = view ? view->GetComponent<CorvaleSkinPageComponent>() : nullptr;
    if (!page) {
      LogError("CorvaleSkinComponent: no skin page template");
      // A view without the page component is removed, so no stray node is left in the content.
      if (view) Engine::Get().Destroy(view);
      continue;
    }
    view->name = "SkinPage" + std::to_string(i);
    // Centres the row of pages on the content: three pages sit at -1, 0 and 1 page widths, two at
    // -0.5 and 0.5.
    view->localPosition = {(i - (pageCount - 1) * 0.5f) * kPageWidth, 0, 0};
    view->localScale = {1, 1, 1};
    const int first = i * PageSkinCount;
    // The last page takes just what is left, since a subspan must not reach past the table. At 9
    // per page, the third page of 20 skins starts at 18 and gets 2.
    page->InitWith(std::span<SkinConfig>(table).subspan(first, std::min(PageSkinCount, skinCount - first)), type);
    pages.push_back(page);
  }

  // One dot per page; the lit one sits on top of its dim one.
  Node* row = (sheep ? birdView : eggView)->Find("ndIndicators");
  for (int i = 0; i < pageCount; ++i) {
    // Same centring as for the pages: with a gap of 40, three dots stand at -40, 0 and 40.
    const float x = (i - (pageCount - 1) * 0.5f) * kDotGap;
    UIImage* off = ui::Image(row, "dot" + std::to_string(i), kUIAtlas, "dot_off", ui::kCenter, {x, 0}, {28, 28});
    off->raycastTarget = false;
    // A child of the dim dot, so that hiding it uncovers the dim one. Only these lit dots go into
    // the list that ShowIndicators switches.
    UIImage* on = ui::Image(off->node(), "indicator", kUIAtlas, "dot_on", ui::kCenter, {0, 0}, {28, 28});
    on->raycastTarget = false;
    dots.push_back(on->node());
  }

  if (sheep) {
    currentPageIndex = 0;
    // A family without pages has a null current page, which RefreshBottom and
    // DiamondGetSkinClicked both check for.
    currentSkinPageView = pages.empty() ? nullptr : pages[0];
  } else {
    currentEggPageIndex = 0;
    currentEggSkinPageView = pages.empty() ? nullptr : pages[0];
  }
  ShowIndicators(type, 0);
  pv->OnStart();
  pv->currentPageIndex = 0;
  // Set last, so a page change reported while the view starts up does not get here. The type is
  // captured by value, which lets each page view report for its own family.
  pv->OnPageChanged = [this, type](int index) { OnPageChanged(type, index); };
}

void CorvaleSkinComponent::ShowIndicators(ItemType type, int index) {
  auto& dots = type == ItemType::SKIN ? indicators : eggIndicators;
  // An index that matches no dot turns them all off.
  for (int i = 0; i < static_cast<int>(dots.size()); ++i) dots[i]->SetActive(i == index);
}

void CorvaleSkinComponent::OnPageChanged(ItemType type, int index) {
  auto& pages = type == ItemType::SKIN ? skinPageViews : eggSkinPageViews;
  // Checked against the pages actually built, as the index is used on that list below.
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  if (type == ItemType::SKIN) {
    currentPageIndex = index;
    currentSkinPageView = pages[index];
  } else {
    currentEggPageIndex = index;
    currentEggSkinPageView = pages[index];
  }
  ShowIndicators(type, index);
  RefreshBottom();
}

// Gives the page showing in the current tab, or null when the type is neither family or the family
// has no pages.
CorvaleSkinPageComponent* CorvaleSkinComponent::CurrentPage() const {
  if (currentType == ItemType::SKIN) return currentSkinPageView;
  if (currentType == ItemType::EGG_SKIN) return currentEggSkinPageView;
  return nullptr;
}

PageView* CorvaleSkinComponent::CurrentPageView() const {
  if (currentType == ItemType::SKIN) return pageView;
  if (currentType == ItemType::EGG_SKIN) return eggPageView;
  return nullptr;
}

void CorvaleSkinComponent::SetCurrentTab(ItemType type) {
  if (type == currentType) return;
  // Everything is hidden first and then the chosen view, its on button and the other family's off
  // button are shown. A type that is neither family leaves the tabs and views hidden.
  for (UIButton* b : {btnBirdOn, btnBirdOff, btnEggOn, btnEggOff})
    if (b) b->node()->SetActive(false);
  if (birdView) birdView->SetActive(false);
  if (eggView) eggView->SetActive(false);
  if (type == ItemType::EGG_SKIN) {
    if (btnEggOn) btnEggOn->node()->SetActive(true);
    if (btnBirdOff) btnBirdOff->node()->SetActive(true);
    if (eggView) eggView->SetActive(true);
  } else if (type == ItemType::SKIN) {
    if (btnBirdOn) btnBirdOn->node()->SetActive(true);
    if (btnEggOff) btnEggOff->node()->SetActive(true);
    if (birdView) birdView->SetActive(true);
  }
  // Must be set before the refresh, which reads the price and the page through currentType.
  currentType = type;
  RefreshBottom();
}

// Brings the two bottom buttons in line with the balance and the current page. It can be called at
// any time and any number of times, because it derives the whole state afresh.
void CorvaleSkinComponent::RefreshBottom() {
  // During a draw the button stays locked and the pulses stay as they are; OnRandomSkinClaimed
  // refreshes once the draw is over.
  if (isRandoming) return;
  const int price = RewardDraws::GetRandomUnlockDiamonds(currentType);
  if (lbGetSkinDiamonds) lbGetSkinDiamonds->text = std::to_string(price);
  // The button stays clickable even when the balance is too low, since the click then opens the
  // dialog about missing diamonds.
  if (btnRandomUnlock) btnRandomUnlock->interactable = true;

  CorvaleSkinPageComponent* page = CurrentPage();
  // Looks at the current page and not at the whole family, so turning a page can change the
  // result. No page counts as everything unlocked.
  const bool all = !page || RewardDraws::IsSkinAllUnlocked(page->skinConfigs, currentType);
  // The pulse marks the button that helps now: free diamonds if the price is out of reach or
  // nothing is left to unlock, otherwise the unlock. With skins left but too few diamonds the
  // price face stays visible.
  if (PlayerMan::Instance()->GetDiamonds() < price || all) {
    StartPulse(freeDiamondSequence, ndFreeDiamonds);
    StopPulse(randomSequence, ndRandomUnlock);
    if (ndRandomUnlockAllUnlocked) ndRandomUnlockAllUnlocked->SetActive(all);
    if (ndRandomUnlockNormal) ndRandomUnlockNormal->SetActive(!all);
  } else {
    StartPulse(randomSequence, ndRandomUnlock);
    StopPulse(freeDiamondSequence, ndFreeDiamonds);
    if (ndFreeDiamonds) ndFreeDiamonds->SetActive(true);
    if (ndRandomUnlockNormal) ndRandomUnlockNormal->SetActive(true);
    if (ndRandomUnlockAllUnlocked) ndRandomUnlockAllUnlocked->SetActive(false);
  }
}

void CorvaleSkinComponent::StartPulse(TweenPtr& pulse, Node* target) {
  // Refreshes are frequent, so a pulse that is still running is left alone instead of starting
  // over.
  if (!target || (pulse && pulse->IsActive())) return;
  auto seq = MakeSequence(target);
  // The scale goes 1.05, 1, 0.95, 1 in four steps of 0.2 s. A round of 0.8 s ends at the scale it
  // began with, so the repeat shows no jump.
  seq->Append(DoScale(target, 1.05f, 0.2))
      .Append(DoScale(target, 1.0f, 0.2))
      .Append(DoScale(target, 0.95f, 0.2))
      .Append(DoScale(target, 1.0f, 0.2));
  seq->SetLoops(-1);
  pulse = seq;
}

void CorvaleSkinComponent::StopPulse(TweenPtr& pulse, Node* target) {
  if (pulse) pulse->Kill();
  pulse.reset();
  // A pulse can be stopped in mid-swing, so the scale is put back to 1. OnDestroy passes null to
  // skip this.
  if (target) target->localScale = {1, 1, 1};
}

void CorvaleSkinComponent::BirdTabClicked() {
  PlayButtonSound();
  // A tab change during a draw would change currentType, which the rest of the draw uses to find
  // the page view and the price.
  if (!isRandoming) SetCurrentTab(ItemType::SKIN);
}

void CorvaleSkinComponent::EggTabClicked() {
  PlayButtonSound();
  if (!isRandoming) SetCurrentTab(ItemType::EGG_SKIN);
}

void CorvaleSkinComponent::OnBackClicked() {
  PlayButtonSound();
  // The store cannot be left with this button until the skin being drawn has been claimed.
  if (isRandoming) return;
  Close();
}

void CorvaleSkinComponent::WatchAdsGetDiamondsClicked() {
  PlayButtonSound();
  // No callback is passed; the bottom row follows the new balance when the diamonds event reaches
  // OnUpdateDiamonds.
  StoreMan::Instance()->CheckAndShowRewardVideo(kFreeDiamondsVideo, nullptr);
}

// Starts a random unlock on the current page. The checks come before anything is locked, so an
// early return leaves the store usable. From there the path runs through the page's animation,
// OnRandomSkinDrawn and OnRandomSkinClaimed, which undoes the locking.
void CorvaleSkinComponent::DiamondGetSkinClicked() {
  PlayButtonSound();
  if (isRandoming) return;
  const int price = RewardDraws::GetRandomUnlockDiamonds(currentType);
  if (PlayerMan::Instance()->GetDiamonds() < price) {
    LackDiamondsComponent::CreateAndPop(nullptr);
    return;
  }
  CorvaleSkinPageComponent* page = CurrentPage();
  if (!page) return;
  SkinConfig* skin = RewardDraws::GetRandomSkinCfg(page->skinConfigs, currentType);
  if (!skin) return;

  if (PageView* pv = CurrentPageView()) {
    // Scrolling is stopped and then switched off, so that the page being animated stays in view.
    pv->StopMovement();
    pv->horizontal = false;
  }
  SetControlsInteractable(false);
  StopPulse(randomSequence, ndRandomUnlock);
  // Set before the animation starts, so that diamond or skin events from here on do not restart
  // the pulses or enable the button.
  isRandoming = true;
  page->ShowRandomSkinAnim(skin, [this](SkinConfig* drawn) { OnRandomSkinDrawn(drawn); });
}

// Waits for kRewardDelay after the animation and then shows the skin in its own dialog. The skin
// is recorded when that dialog reports back, not when it is drawn.
void CorvaleSkinComponent::OnRandomSkinDrawn(SkinConfig* skin) {
  Delay(
      kRewardDelay,
      [this, skin] {
        const Sprite* picture = Utils::GetSpriteFrame("SkinsUI", skin->image);
        NodeRef self = node()->Ref();
        // Copied now because the branch for a vanished store can no longer read currentType.
        const ItemType type = currentType;
        GetItemComponent::CreateAndPop(picture, "+" + std::to_string(1), [this, self, skin, type](bool) {
          // One of the two branches records the skin, so it is handed over once whether or not the
          // store is still there.
          if (self) {
            OnRandomSkinClaimed(skin);
          } else {
            // The store went first; the skin shown is still the player's.
            StoreMan::Instance()->OnRandomSkinOwned(*skin, RewardDraws::GetRandomUnlockDiamonds(type), type);
          }
        });
      },
      node());
}

void CorvaleSkinComponent::OnRandomSkinClaimed(SkinConfig* skin) {
  // Cleared first, because RefreshBottom does nothing while it is set; that covers the call at the
  // end and any refresh set off by recording the skin.
  isRandoming = false;
  if (PageView* pv = CurrentPageView()) pv->horizontal = true;
  SetControlsInteractable(true);
  const ItemType type = currentType;
  // The price is worked out before the call from the family that was drawn from, which is still
  // the current one because the tabs were locked.
  StoreMan::Instance()->OnRandomSkinOwned(*skin, RewardDraws::GetRandomUnlockDiamonds(type), type);
  RefreshBottom();
}

void CorvaleSkinComponent::SetControlsInteractable(bool interactable) {
  // Covers the unlock, tab and back buttons. The free diamonds button is not among them and stays
  // usable during a draw.
  for (UIButton* b : {btnRandomUnlock, btnBirdOn, btnBirdOff, btnEggOn, btnEggOff, btnBack})
    if (b) b->interactable = interactable;
}

void CorvaleSkinComponent::OnUpdateDiamonds(const std::any&) { RefreshBottom(); }

void CorvaleSkinComponent::OnUpdateSkin() { RefreshBottom(); }

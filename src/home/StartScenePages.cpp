// The home screen's pages beside the home page: shop, skins, levels and challenges.
#include <algorithm>
#include <string>

#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "flow/HomeWidgets.h"
#include "flow/LevelCodeView.h"
#include "home/CorvaleLevelSceneItem.h"
#include "home/StartScene.h"
#include "player/CorvaleShopComponent.h"
#include "player/CorvaleShopPageComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"

namespace {
using namespace rt;
using namespace home;

// A card 640 wide on a page 720 wide leaves a margin of 40 on each side.
constexpr float kPanelW = 640, kPanelH = 800;
// The width of a full progress bar; RefreshLevels scales the fill against it.
constexpr float kProgressW = 440;

// The page's card with its title and a line under it.
Node* Card(Node* page, const std::string& title) {
  UIImage* panel = ui::Sliced(page, "panel", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH});
  panel->raycastTarget = false;
  Label(panel->node(), "lblTitle", title, 50, kPanelInk, ui::kTop, {0, -64}, {kPanelW - 80, 72});
  ui::Solid(panel->node(), "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -112}, {kPanelW - 80, 3})->raycastTarget =
      false;
  // Callers get the panel, not the page, so what they add is placed relative to the card.
  return panel->node();
}

// Wraps within 580 units. The text is returned so that a caller can adjust it, as the shop page
// does with a smaller font.
UIText* Note(Node* parent, const std::string& name, const std::string& text, Vec2 pos) {
  UIText* t = ui::Text(parent, name, text, 28, kPanelInk, ui::kCenter, pos, {kPanelW - 60, 80});
  t->wrap = true;
  return t;
}
}  // namespace

void StartScene::BuildShopPage(Node* page) {
  Node* card = Card(page, Localization::Get("shop_title"));
  CorvaleShopPageComponent* items =
      CorvaleShopPageComponent::Create(card, ConfigMan::Instance()->itemStoreConfigs, ShopType::Item);
  // Two rows of entries under the title.
  if (items) items->node()->localPosition = {0, -72, 0};
  Note(card, "lblShopInfo", Localization::Get("shop_items_info"), {0, -234})->fontSize = 24;
  ui::Button(card, "DiamondsShopClicked", kUIAtlas, "btn_blue", Localization::Get("shop_tab_diamonds"), ui::kBottom,
             {0, 66}, {320, 96}, [] {
               ButtonSound();
               CorvaleShopComponent::CreateAndPop(ShopType::Diamonds);
             });
}

void StartScene::BuildSkinsPage(Node* page) {
  Node* card = Card(page, Localization::Get("skin_title"));
  struct Side {
    float x;
    const char* picture;
    const char* button;
    const char* face;
    const char* caption;
  };
  // The sign of x also tells the sides apart: negative means sheep, otherwise wolf. Both the
  // picture pointer and the click handler below depend on it.
  const Side sides[] = {{-146, "sprSheepSkin", "SkinClicked", "btn_green", "skin_tab_sheep"},
                        {146, "sprWolfSkin", "WolfSkinClicked", "btn_orange", "skin_tab_wolf"}};
  for (const Side& s : sides) {
    UIImage* frame =
        ui::Sliced(card, std::string(s.picture) + "Frame", kUIAtlas, "panel_dark", ui::kCenter, {s.x, 70}, {262, 300});
    frame->color.a = 0.2f;
    frame->raycastTarget = false;
    // Created without a picture; RefreshSkins sets it from the skin being worn.
    UIImage* skin = ui::Image(frame->node(), s.picture, kSkinsAtlas, "", ui::kCenter, {0, 0}, {210, 210});
    skin->preserveAspect = true;
    skin->raycastTarget = false;
    (s.x < 0 ? sprSheepSkin : sprWolfSkin) = skin;
    // Copied into the handler by value, because the local table that s refers to is gone by the
    // time of a tap.
    const bool sheep = s.x < 0;
    ui::Button(card, s.button, kUIAtlas, s.face, Localization::Get(s.caption), ui::kCenter, {s.x, -160}, {262, 100},
               [this, sheep] { sheep ? SkinClicked() : WolfSkinClicked(); });
  }
  Note(card, "lblSkinsInfo", Localization::Get("skin_page_info"), {0, -280});
}

void StartScene::BuildLevelsPage(Node* page) {
  Node* card = Card(page, Localization::Get("levels_title"));
  // The next level as the level list shows it; a tap plays it.
  nextLevel = CorvaleLevelItemComponent::Create(card);
  nextLevel->node()->localPosition = {0, 104, 0};

  UIImage* track = ui::Sliced(card, "ndProgress", kUIAtlas, "panel_dark", ui::kCenter, {0, -112}, {kProgressW, 40});
  track->color.a = 0.35f;
  track->raycastTarget = false;
  // Starts with no width; RefreshLevels sets it.
  sprProgress = ui::Sliced(track->node(), "sprProgress", kUIAtlas, "btn_green", ui::kLeft, {0, 0}, {0, 40});
  sprProgress->raycastTarget = false;
  // With the pivot on its left edge the fill grows to the right from the start of the track; a
  // centred pivot would make it spread both ways.
  sprProgress->node()->GetComponent<RectTransform>()->pivot = {0, 0.5f};
  lblProgress = ui::Text(card, "lblProgress", "", 30, kPanelInk, ui::kCenter, {0, -164}, {kPanelW - 80, 44});

  ui::Button(card, "PlayClicked", kUIAtlas, "btn_green", "Play", ui::kBottom, {-146, 86}, {266, 100},
             [this] { PlayClicked(); });
  ui::Button(card, "LevelClicked", kUIAtlas, "btn_blue", Localization::Get("levels_all"), ui::kBottom, {146, 86},
             {266, 100}, [this] { LevelClicked(); });
}

void StartScene::BuildChallengePage(Node* page) {
  ChallengeTeaser(page, {0, 0}, 520, [this] { ChallengeClicked(); });
  // A level a friend sent as a code plays without the server.
  WideButton(page, "PasteCodeClicked", "btn_blue", "icon_paste", Localization::Get("home_level_code"), {0, -360},
             {420, 110}, 36, 240, [] {
               ButtonSound();
               LevelCodeView::ShowPaste();
             });
}

// Turns the player's level into the page's text, bar and board. At level 13 of 100, 12 levels are
// cleared and level 13 is shown; at 101, all 100 are cleared and level 100 is shown.
void StartScene::RefreshLevels() {
  ConfigMan* cm = ConfigMan::Instance();
  const int progress = PlayerMan::Instance()->GetLevel();
  const int last = cm->GetMaxLevel();
  // Past the last level Play opens the last one again.
  const int next = last > 0 ? std::min(progress, last) : progress;
  // The current level isn't cleared yet, hence the minus one. The inner max keeps the upper bound
  // from falling below zero, which std::clamp requires.
  const int cleared = std::clamp(progress - 1, 0, std::max(last, 0));
  if (lblProgress) lblProgress->text = Localization::Format("levels_cleared", cleared, last);
  if (sprProgress) {
    // The multiplication comes first and is in float, so nothing is lost to integer division: 440
    // * 12 / 100 = 52.8. With no levels the division is skipped.
    const float fill = last > 0 ? kProgressW * cleared / last : 0;
    // A sliced bar needs its two rounded ends.
    sprProgress->node()->SetActive(fill > 0);
    // One level of 100 would give a width of 4.4, so it is drawn 48 wide; zero progress is hidden
    // above instead of showing that minimum.
    sprProgress->node()->GetComponent<RectTransform>()->sizeDelta = {std::max(fill, 48.0f), 40};
  }
  const std::string group = PlayerMan::Instance()->GetGroup(ABTestType::Level);
  // Levels count from 1 and the item's index from 0, so level 13 is passed with index 12. The
  // player's test group goes into the config lookup.
  if (nextLevel) nextLevel->Init(cm->GetLevelConfig(next, group), next - 1);
}

// Called from Start and again on each UpdateSkin event; both pictures are set anew, whichever skin
// changed.
void StartScene::RefreshSkins() {
  ConfigMan* cm = ConfigMan::Instance();
  PlayerMan* pm = PlayerMan::Instance();
  const std::pair<UIImage*, ItemType> sides[] = {{sprSheepSkin, ItemType::SKIN}, {sprWolfSkin, ItemType::EGG_SKIN}};
  for (const auto& [image, type] : sides) {
    // A picture is null until the skins page has been built.
    if (!image) continue;
    const SkinConfig* skin = cm->GetSkinConfig(pm->GetCurrentSkinId(type), type);
    // A skin id without a config gives an empty sprite name instead of reading through a null
    // pointer.
    image->SetSprite(kSkinsAtlas, skin ? skin->image : "");
  }
}

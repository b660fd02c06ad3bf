/*
 * Keeps a booster button's badge in step with the player's stock and decides what a press does.
 * Start subscribes to the item event and refreshes once; later events refresh again, with the
 * count always read from PlayerMan. A press spends one and applies it through UseItemInScene, does
 * nothing, or opens the shop. The static hooks playingLevelId and playingChallenge tell which
 * level an item goes to; while they are unset, the player's progress decides. Create and
 * CreatePill build two looks around the same fields.
 */
#include "player/ItemCount.h"

#include <algorithm>

#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "player/CorvaleShopComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/UIBuild.h"
#include "services/Constant.h"
#include "services/DialogComponent.h"
#include "services/TTEventDispatcher.h"
#include "services/TipsComponent.h"

void ItemCount::Start() {
  TTEventDispatcher::Instance()->AddEventListener(Constant::UpdateItem, this, &ItemCount::OnRefreshCount);
  listening_ = true;
  // The event only tells of later changes, so the first count has to be fetched here.
  OnRefreshCount();
}

void ItemCount::OnDestroy() {
  // At shutdown the dispatcher may be gone before this component, hence the HasInstance test.
  // listening_ keeps a component whose Start never ran from removing a listener it did not add.
  if (listening_ && TTEventDispatcher::HasInstance())
    TTEventDispatcher::Instance()->RemoveEventListener(Constant::UpdateItem, this, &ItemCount::OnRefreshCount);
  listening_ = false;
}

std::string ItemCount::CountText(int count) { return count >= 100 ? "99+" : std::to_string(count); }

void ItemCount::OnRefreshCount() {
  int count = PlayerMan::Instance()->GetItemCount(type);
  // A negative count is treated like 0. The two badges are switched in opposite ways, so one shows
  // at a time; the text is left alone while its badge is hidden.
  bool none = count <= 0;
  if (ndAdd) ndAdd->SetActive(none);
  if (ndCount) ndCount->SetActive(!none);
  if (!none && lblCount) lblCount->text = CountText(count);
}

bool ItemCount::InChallenge() { return playingChallenge && playingChallenge(); }

int ItemCount::CurrentLevelId() {
  if (playingLevelId) return playingLevelId();
  // Past the last level Play opens the last one again.
  int level = PlayerMan::Instance()->GetLevel();
  // With 120 levels and the player at 121 this gives 120. If the configuration reports no levels,
  // the player's level is used uncut, since the minimum would turn it into 0.
  int last = ConfigMan::Instance()->GetMaxLevel();
  return last > 0 ? std::min(level, last) : level;
}

bool ItemCount::CanUseItem(int levelId) const {
  // Only hints are limited. Their used mark is kept by level and by challenge mode, so a hint used
  // on a normal level does not block the challenge level with the same id.
  return type != ItemType::HINT || !PlayerMan::Instance()->IsItemUse(ItemType::HINT, InChallenge(), levelId);
}

void ItemCount::OnUseItemClicked() {
  DialogComponent::PlayButtonSound();
  bool can = CanUseItem(CurrentLevelId());
  int count = PlayerMan::Instance()->GetItemCount(type);
  // With a hint already used on this level and 3 left, the press does nothing. With 0 left the
  // shop opens, whether or not a hint could be used now.
  if (can && count > 0) {
    PlayerMan::Instance()->UseItem(type);
    UseItemInScene();
  } else if (!can && count != 0) {
    // Not usable now: nothing happens.
  } else {
    CorvaleShopComponent::CreateAndPop(ShopType::Item);
  }
}

void ItemCount::UseItemInScene() {
  const int levelId = CurrentLevelId();
  // Sets the mark that CanUseItem asks for, so another press on this level does not spend a second
  // hint. Other kinds have no effect in this method.
  if (type == ItemType::HINT) PlayerMan::Instance()->SetItemUse(ItemType::HINT, InChallenge(), levelId, true);
  if (!playingLevelId && type == ItemType::HINT) {
    // Spent outside a level: say where the hint went.
    TipsComponent::CreateAndPop(rt::Localization::Format("item_hint_ready", levelId));
  }
}

ItemCount* ItemCount::Create(rt::Node* parent, const std::string& name, ItemType type, rt::Vec2 anchor, rt::Vec2 pos) {
  using namespace rt;
  // The click handler is left null here because the counter it needs does not exist yet; it is
  // attached once the component has been added to the button's node.
  UIButton* button = ui::Button(parent, name, kUIAtlas, "btn_blue", "", anchor, pos, {132, 124}, nullptr);
  Node* root = button->node();
  auto* counter = root->AddComponent<ItemCount>();
  // The field starts as HINT, so without this line a button of another kind would count and spend
  // hints.
  counter->type = type;
  button->onClick = [counter] { counter->OnUseItemClicked(); };

  const PropConfig* prop = ConfigMan::Instance()->GetPropItemConfig(type);
  UIImage* icon = ui::Image(root, "spIcon", kUIAtlas, "", ui::kCenter, {0, 6}, {80, 80});
  icon->sprite = prop ? prop->GetSprite() : nullptr;
  icon->preserveAspect = true;
  icon->raycastTarget = false;

  // This badge and ndAdd share the top right corner, which works because OnRefreshCount shows just
  // one of them.
  UIImage* count = ui::Image(root, "ndCount", kUIAtlas, "badge", ui::kTopRight, {-4, -6}, {78, 54});
  count->raycastTarget = false;
  UIText* label = ui::Text(count->node(), "lblCount", "", 28, Color::Rgb(255, 255, 255), ui::kCenter, {0, 1}, {62, 38});
  label->bold = true;
  UIImage* add = ui::Sliced(root, "ndAdd", kUIAtlas, "btn_green", ui::kTopRight, {-6, -6}, {54, 54});
  add->raycastTarget = false;
  UIText* plus = ui::Text(add->node(), "Text", "+", 40, Color::Rgb(255, 255, 255), ui::kCenter, {0, 3}, {44, 44});
  plus->bold = true;

  counter->ndCount = count->node();
  counter->lblCount = label;
  counter->ndAdd = add->node();
  return counter;
}

ItemCount* ItemCount::CreatePill(rt::Node* parent, const std::string& name, ItemType type, rt::Vec2 anchor,
                                 rt::Vec2 pos) {
  using namespace rt;
  UIButton* button = ui::Button(parent, name, kUIAtlas, "panel_dark", "", anchor, pos, {132, 76}, nullptr);
  Node* root = button->node();
  root->GetComponent<UIImage>()->color = Color(1, 1, 1, 0.85f);
  auto* counter = root->AddComponent<ItemCount>();
  counter->type = type;
  button->onClick = [counter] { counter->OnUseItemClicked(); };

  const PropConfig* prop = ConfigMan::Instance()->GetPropItemConfig(type);
  UIImage* icon = ui::Image(root, "spIcon", kUIAtlas, "", ui::kLeft, {38, 0}, {56, 56});
  icon->sprite = prop ? prop->GetSprite() : nullptr;
  icon->preserveAspect = true;
  icon->raycastTarget = false;

  // Here the count is a plain rectangle without a badge picture, so ndCount is that node itself.
  // It takes turns with ndAdd in the same place at the right end of the pill.
  Node* count = ui::Rect(root, "ndCount", ui::kRight, {-38, 0}, {64, 56});
  UIText* label = ui::Text(count, "lblCount", "", 36, Color::Rgb(255, 255, 255), ui::kCenter, {0, 2}, {64, 56});
  label->bold = true;
  UIImage* add = ui::Image(root, "ndAdd", kUIAtlas, "btn_green", ui::kRight, {-36, 0}, {44, 44});
  add->raycastTarget = false;
  UIText* plus = ui::Text(add->node(), "Text", "+", 38, Color::Rgb(255, 255, 255), ui::kCenter, {0, 3}, {40, 40});
  plus->bold = true;

  counter->ndCount = count;
  counter->lblCount = label;
  counter->ndAdd = add->node();
  return counter;
}

#pragma once
#include <functional>
#include <string>

#include "config/ConfigTypes.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// The counter on a booster button: how many of its kind the player holds, or a get-more mark at
// none. A press spends one in the level, or opens the shop's item tab when none are left.
class ItemCount : public rt::Component {
 public:
  ItemType type = ItemType::HINT;
  rt::Node* ndAdd = nullptr;    // get-more badge, shown at count 0
  rt::Node* ndCount = nullptr;  // count badge
  rt::UIText* lblCount = nullptr;

  void Start() override;
  void OnDestroy() override;

  void OnRefreshCount();
  // "99+" from 100 on.
  static std::string CountText(int count);
  // Whether the kind may be spent now on that level; a hint already shown there may not.
  bool CanUseItem(int levelId) const;
  // The level an item goes to: the one being played, or outside a level the one Play opens.
  static int CurrentLevelId();
  static bool InChallenge();
  void OnUseItemClicked();
  void UseItemInScene();

  // A booster button named `name` carrying the counter for `type`, under parent.
  static ItemCount* Create(rt::Node* parent, const std::string& name, ItemType type, rt::Vec2 anchor, rt::Vec2 pos);
  // The same as a small pill for a top bar, matching the balance display beside it.
  static ItemCount* CreatePill(rt::Node* parent, const std::string& name, ItemType type, rt::Vec2 anchor, rt::Vec2 pos);

  // The id of the level being played, set by the game scene while it lives. Unset elsewhere:
  // items then go to the level Play opens.
  static inline std::function<int()> playingLevelId;
  // Whether challenge levels are being played (the level manager answers); false when unset.
  static inline std::function<bool()> playingChallenge;

 private:
  bool listening_ = false;
};

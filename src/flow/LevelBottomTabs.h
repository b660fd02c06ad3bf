#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}  // namespace rt

// A tab bar over a strip of pages: the selected tab is wider, raised and shows its name; its page
// slides to the middle. Five tabs of 135 units and one of 180 fill the 720-unit bar.
class LevelBottomTabs : public rt::Component {
 public:
  static constexpr int kStartTab = 2;
  static constexpr double kMoveSeconds = 0.2;
  static constexpr float kRaise = 20;
  static constexpr float kSelectedScale = 1.3f;

  // One page, tab button and tab name per tab; a separator line between neighbouring tabs.
  std::vector<rt::Node*> ndPages;
  std::vector<rt::Node*> ndButtons;
  std::vector<rt::Node*> ndNames;
  std::vector<rt::Node*> ndLines;
  rt::Node* ndSelectBg = nullptr;
  int32_t wholeWidth = 720;
  int32_t minWidth = 135;
  int32_t maxWidth = 180;
  int32_t pageWidth = 720;
  int32_t currentTabIndex = -1;
  rt::Vec3 startButtonPos;
  // Told the new tab after a tap has selected it.
  std::function<void(int)> onTabChanged;

  void Start() override;
  // A tap on a tab button (a node carrying LevelBottomTabButton).
  void OnButtonClicked(rt::Node* target);
  // Places buttons, names, lines and pages for the selected tab `c`.
  void Layout(int c, bool animate);

  // Left edge of tab `i` and its width when `c` is selected.
  float TabLeft(int i, int c) const;
  float TabWidth(int i, int c) const { return i == c ? static_cast<float>(maxWidth) : static_cast<float>(minWidth); }
  // Centre of the highlight behind tab `c`.
  float HighlightX(int c) const;
  // Where page `k` sits when `c` is selected.
  float PageX(int k, int c) const;

  struct Tab {
    std::string name;     // the button's node name
    std::string icon;     // picture of the "UI" atlas
    std::string caption;  // the tab's name under the icon
  };
  // The bar (bottom-anchored under `barParent`, `height` tall) with one button per tab, and one
  // empty page per tab under `pageParent`, each filling its height and pageWidth wide.
  static LevelBottomTabs* Create(rt::Node* barParent, rt::Node* pageParent, const std::vector<Tab>& tabs, float height);

 private:
  void Place(rt::Node* node, rt::Vec3 position, float scale, bool animate);
};

// Carried by each tab button: its tab number.
class LevelBottomTabButton : public rt::Component {
 public:
  int index_ = 0;
};

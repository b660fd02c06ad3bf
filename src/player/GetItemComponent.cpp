/*
 * Builds the reward dialog in code, fills it with a picture and a text, and reports back when it
 * is dismissed. CreateAndPop registers the template if needed, creates the view, fills it through
 * InitWith and only then shows it. Both buttons end in Finish, which closes the dialog and then
 * runs the callback with the watched flag. The callback also runs, with false, when no view could
 * be created, so a caller can hang the real payout on it.
 */
#include "player/GetItemComponent.h"

#include <algorithm>

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr rt::Color kFrameTint = rt::Color::Rgb(236, 218, 186);
constexpr float kPanelW = 600, kPanelH = 660;
// The view enlarges the picture to fill its frame (at most kMaxZoom times); the picture's own
// size stays native times the scale.
constexpr float kFrame = 250, kMaxZoom = 2.2f;

rt::Node* BuildGetItemView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "GetItemView");
  auto* dlg = root->AddComponent<GetItemComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title = ui::Text(panel, "lblTitle", Localization::Get("get_item_title"), 46, kInk, ui::kTop, {0, -68},
                           {kPanelW - 200, 68});
  title->bold = true;

  UIImage* frame = ui::Sliced(panel, "ndFrame", kUIAtlas, "panel", ui::kCenter, {0, 52}, {340, 300});
  frame->color = kFrameTint;
  frame->raycastTarget = false;
  // A node of zero size between panel and picture. InitWith scales this node to fit the frame, so
  // the picture's own sizeDelta keeps meaning native size times scale.
  Node* holder = ui::Rect(panel, "ndItem", ui::kCenter, {0, 52}, {0, 0});
  UIImage* image = ui::Image(holder, "itemImage", kUIAtlas, "", ui::kCenter, {0, 0}, {0, 0});
  image->raycastTarget = false;

  UIText* count = ui::Text(panel, "itemCount", "", 60, kInk, ui::kCenter, {0, -140}, {kPanelW - 80, 80});
  count->bold = true;

  UIButton* ok = ui::Button(panel, "OnOkClicked", kUIAtlas, "btn_green", Localization::Get("get_item_claim"),
                            ui::kBottom, {0, 90}, {300, 104}, [dlg] { dlg->OnOkClicked(); });
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-44, -44}, {64, 64},
                 [dlg] { dlg->OnCloseClicked(); });

  dlg->itemImage = image;
  dlg->itemCount = count;
  dlg->buttonText = ok->node()->Find("Text")->GetComponent<UIText>();
  return root;
}
}  // namespace

void GetItemComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildGetItemView); }

GetItemComponent* GetItemComponent::CreateAndPop(const rt::Sprite* sprite, const std::string& desc,
                                                 std::function<void(bool)> endAction) {
  return CreateAndPop(sprite, desc, std::move(endAction), 1);
}

GetItemComponent* GetItemComponent::CreateAndPop(const rt::Sprite* sprite, const std::string& desc,
                                                 std::function<void(bool)> endAction, float scale) {
  // Registers on first use, so CreateAndPop works even if nobody called RegisterTemplate before.
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  GetItemComponent* dlg = CreateView<GetItemComponent>(kViewPath);
  if (!dlg) {
    // Without a view the reward still goes on.
    if (endAction) endAction(false);
    return nullptr;
  }
  dlg->InitWith(sprite, desc, std::move(endAction), scale);
  dlg->Popup();
  return dlg;
}

void GetItemComponent::InitWith(const rt::Sprite* sprite, const std::string& desc, std::function<void(bool)> action,
                                float scale) {
  endAction = std::move(action);
  if (itemCount) itemCount->text = desc;
  if (itemImage) {
    itemImage->sprite = sprite;
    auto* rect = itemImage->node()->GetComponent<rt::RectTransform>();
    rect->sizeDelta = sprite ? sprite->size * scale : rt::Vec2{0, 0};
    float side = std::max(rect->sizeDelta.x, rect->sizeDelta.y);
    // The longer side decides. A 100x80 picture at scale 1 would need 250 / 100 = 2.5, is capped
    // at 2.2 and shows as 220x176; a 500x400 one gets 0.5 and shows as 250x200. Without a sprite
    // the side is 0, and the fixed zoom of 1 avoids dividing by it.
    float zoom = side > 0 ? std::min(kMaxZoom, kFrame / side) : 1;
    if (rt::Node* holder = itemImage->node()->parent()) holder->localScale = {zoom, zoom, 1};
  }
  AudioPlayer::Instance()->PlaySound("get_items");
}

void GetItemComponent::Popup() { DialogManager::Instance()->Popup(node()); }

void GetItemComponent::OnOkClicked() { Finish(); }

void GetItemComponent::OnCloseClicked() { Finish(); }

void GetItemComponent::Finish() {
  if (node()->destroyed()) return;  // a second press in the same frame
  PlayButtonSound();
  // The callback and the flag go into locals before Close, so nothing of this object is read after
  // the view has been closed. The callback comes last, so a dialog it opens starts after this one
  // has been closed.
  auto action = std::move(endAction);
  endAction = nullptr;
  bool seen = watched;
  Close();
  if (action) action(seen);
}

/*
 * Offers a rewarded video to a player short of diamonds. A paid video opens the reward dialog on
 * top, and when that one ends the diamonds are added and this dialog closes; an unpaid one leaves
 * it open for another try. Both the payout and the close button go through the overridden Close,
 * which runs the caller's action before the view is removed.
 */
#include "player/LackDiamondsComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "player/GetItemComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/Utils.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr float kPanelW = 600, kPanelH = 680;

rt::Node* BuildGetMoreDiamondView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "GetMoreDiamondView");
  auto* dlg = root->AddComponent<LackDiamondsComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title = ui::Text(panel, "lblTitle", Localization::Get("lack_diamonds_title"), 42, kInk, ui::kTop, {0, -68},
                           {kPanelW - 200, 64});
  title->bold = true;
  UIText* info = ui::Text(panel, "lblInfo", Localization::Get("lack_diamonds_info"), 34, kInk, ui::kTop, {0, -160},
                          {kPanelW - 90, 100});
  info->wrap = true;

  UIImage* frame = ui::Sliced(panel, "ndFrame", kUIAtlas, "panel", ui::kCenter, {0, -10}, {300, 220});
  frame->color = Color::Rgb(236, 218, 186);
  frame->raycastTarget = false;
  UIImage* diamond = ui::NativeImage(frame->node(), "spDiamond", kUIAtlas, "diamond", ui::kCenter, {0, 30}, 1);
  diamond->node()->localScale = {1.8f, 1.8f, 1};
  diamond->raycastTarget = false;
  UIText* count = ui::Text(frame->node(), "diamondText", "", 50, kInk, ui::kCenter, {0, -66}, {260, 60});
  count->bold = true;

  UIButton* ok = ui::Button(panel, "OnOkClicked", kUIAtlas, "btn_green", Localization::Get("lack_diamonds_watch"),
                            ui::kBottom, {0, 96}, {340, 110}, [dlg] { dlg->OnOkClicked(); });
  // The video mark before the label.
  if (Node* text = ok->node()->Find("Text")) {
    // Makes room for the video mark on the left: the label gets 100 narrower and moves 40 to the
    // right.
    auto* rect = text->GetComponent<RectTransform>();
    rect->sizeDelta.x -= 100;
    text->localPosition.x += 40;
    text->GetComponent<UIText>()->fontSize = 40;
  }
  // The mark lies on the button, so it must not take presses itself.
  ui::Image(ok->node(), "ndWatchAds", kUIAtlas, "video", ui::kLeft, {62, 4}, {64, 64})->raycastTarget = false;
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-44, -44}, {64, 64},
                 [dlg] { dlg->OnCloseClicked(); });

  dlg->diamondText = count;
  return root;
}
}  // namespace

void LackDiamondsComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildGetMoreDiamondView);
}

LackDiamondsComponent* LackDiamondsComponent::CreateAndPop(std::function<void()> action) {
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  LackDiamondsComponent* dlg = CreateView<LackDiamondsComponent>(kViewPath);
  // Without a view the action is not run; the null result is the caller's only sign.
  if (!dlg) return nullptr;
  // Uses the same constant as the payout in OnOkClicked, so the promised and the added amount
  // cannot drift apart.
  if (dlg->diamondText) dlg->diamondText->text = "+" + std::to_string(StoreMan::kWatchAdsDiamonds);
  dlg->endAction = std::move(action);
  dlg->Popup();
  return dlg;
}

void LackDiamondsComponent::OnOkClicked() {
  PlayButtonSound();
  // The video answers later, when this dialog may be gone. The callbacks therefore hold a node
  // reference and look the component up again instead of capturing this.
  rt::NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo(kVideoName, [self](bool paid) {
    if (!paid) return;  // the dialog stays open
    const int count = StoreMan::kWatchAdsDiamonds;
    // CreateAndPop runs its callback even when the reward view cannot be created, and the flag
    // passed to it is ignored here, so the diamonds are added in that case too.
    GetItemComponent::CreateAndPop(Utils::GetSpriteFrame("UI", "diamond"), "+" + std::to_string(count), [self](bool) {
      // Comes before the check on the dialog, so the payout does not depend on this view still
      // existing.
      PlayerMan::Instance()->AddDiamonds(StoreMan::kWatchAdsDiamonds, kVideoName, "", 0, true);
      if (rt::Node* view = self.Get())
        if (auto* dlg = view->GetComponent<LackDiamondsComponent>()) dlg->Close();
    });
  });
}

void LackDiamondsComponent::OnCloseClicked() {
  // Close has the same test, but this one also stops the button sound of a second press.
  if (node()->destroyed()) return;
  PlayButtonSound();
  Close();
}

void LackDiamondsComponent::Close() {
  if (node()->destroyed()) return;
  // The action is taken out of the field first, so it cannot run twice, even if it leads back into
  // Close. It runs while the view still exists, the reverse of the order in
  // GetItemComponent::Finish.
  auto action = std::move(endAction);
  endAction = nullptr;
  if (action) action();
  DialogComponent::Close();
}

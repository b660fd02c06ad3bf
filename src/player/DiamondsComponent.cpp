/*
 * Shows the diamond balance on a button and counts the number up or down when it changes. Start
 * reads the balance from AppsMan once and then listens for UpdateDiamonds; from there on the label
 * follows the figures carried by the events. A press opens the LackDiamondsComponent dialog.
 */
#include "player/DiamondsComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "player/LackDiamondsComponent.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AppsMan.h"
#include "services/Constant.h"
#include "services/DialogComponent.h"
#include "services/NumberAnimation.h"
#include "services/TTEventDispatcher.h"

namespace {
rt::Node* BuildDiamondsView(rt::Node* parent) {
  using namespace rt;
  // Made without a handler, because the component that handles the press can only be added once
  // the button's node exists.
  UIButton* button =
      ui::Button(parent, "OnDiamondsClicked", kUIAtlas, "panel_dark", "", ui::kCenter, {0, 0}, {236, 76}, nullptr);
  Node* root = button->node();
  root->GetComponent<UIImage>()->color = Color(1, 1, 1, 0.85f);
  auto* display = root->AddComponent<DiamondsComponent>();
  button->onClick = [display] { display->OnDiamondsClicked(); };

  ui::Image(root, "spDiamond", kUIAtlas, "diamond", ui::kLeft, {38, 0}, {56, 56})->raycastTarget = false;
  UIText* label = ui::Text(root, "lblDiamond", "0", 38, Color::Rgb(255, 255, 255), ui::kCenter, {6, 2}, {120, 56});
  label->bold = true;
  UIImage* plus = ui::Image(root, "ndAdd", kUIAtlas, "btn_green", ui::kRight, {-30, 0}, {44, 44});
  plus->raycastTarget = false;
  UIText* sign = ui::Text(plus->node(), "Text", "+", 38, Color::Rgb(255, 255, 255), ui::kCenter, {0, 3}, {40, 40});
  sign->bold = true;
  display->lblDiamond = label;
  return root;
}
}  // namespace

void DiamondsComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildDiamondsView); }

// Registers the template on first use; returns null if the view can't be instantiated, so callers
// must check.
DiamondsComponent* DiamondsComponent::Create(rt::Node* parent, rt::Vec2 anchor, rt::Vec2 pos) {
  const std::string path = GamePath(kViewPath);
  if (!rt::Resources::HasTemplate(path)) RegisterTemplate();
  rt::Node* view = rt::Resources::Instantiate(path, parent);
  if (!view) return nullptr;
  if (auto* rect = view->GetComponent<rt::RectTransform>()) rect->SetAnchor(anchor);
  view->localPosition = {pos.x, pos.y, 0};
  return view->GetComponent<DiamondsComponent>();
}

void DiamondsComponent::Start() {
  if (lblDiamond) {
    numberAnim = lblDiamond->node()->GetComponent<NumberAnimation>();
    if (!numberAnim) numberAnim = lblDiamond->node()->AddComponent<NumberAnimation>();
    numberAnim->Init("", "");
    // Written directly, so the opening balance appears at once instead of counting up.
    lblDiamond->text = std::to_string(AppsMan::Instance()->GetDiamonds());
  }
  TTEventDispatcher::Instance()->AddEventListener(Constant::UpdateDiamonds, this, &DiamondsComponent::OnUpdateDiamonds);
  listening_ = true;
}

void DiamondsComponent::OnDestroy() {
  // A view destroyed before Start has no listener to remove, and the dispatcher itself may already
  // be gone.
  if (listening_ && TTEventDispatcher::HasInstance())
    TTEventDispatcher::Instance()->RemoveEventListener(Constant::UpdateDiamonds, this,
                                                       &DiamondsComponent::OnUpdateDiamonds);
  listening_ = false;
}

// A gain of 3 takes 0.3 s, 9 takes 0.4 s and 50 takes 0.8 s. Spending has a negative delta, so it
// takes 0.3 s whatever the amount.
float DiamondsComponent::CountSeconds(int delta) {
  if (delta < 4) return 0.3f;
  if (delta < 10) return 0.4f;
  return 0.8f;
}

void DiamondsComponent::OnUpdateDiamonds(const std::any& data) {
  // The pointer form of any_cast yields null for another payload type instead of throwing.
  // numberAnim stays null until Start has run with a label.
  const auto* update = std::any_cast<DiamondsUpdate>(&data);
  if (!update || !numberAnim) return;
  numberAnim->SetTime(CountSeconds(update->delta));
  // The old balance is worked out from the update, not read from the label: 120 diamonds after a
  // gain of 50 counts from 70 to 120.
  numberAnim->PlayNumAnim(update->diamonds - update->delta, update->diamonds);
}

void DiamondsComponent::OnDiamondsClicked() {
  DialogComponent::PlayButtonSound();
  LackDiamondsComponent::CreateAndPop(nullptr);
}

/*
 * Lays out the shared panel of a skin offer under the given root and hands back the parts the
 * caller goes on to change. Both callbacks are moved into their buttons, so the function keeps no
 * state once it returns.
 */
#include "player/SkinOfferView.h"

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/UIBuild.h"
#include "services/DialogComponent.h"

SkinOfferView BuildSkinOfferView(rt::Node* root, const std::string& titleKey, const std::string& infoKey,
                                 const std::string& actionName, std::function<void()> onClose,
                                 std::function<void()> onAction) {
  using namespace rt;
  constexpr Color kInk = Color::Rgb(58, 45, 42);
  constexpr float kPanelW = 600, kPanelH = 760;
  SkinOfferView view;
  view.panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  // The width of 600 - 180 = 420 keeps a long title away from the panel's corners, where the close
  // button sits.
  UIText* title =
      ui::Text(view.panel, "lblTitle", Localization::Get(titleKey), 54, kInk, ui::kTop, {0, -72}, {kPanelW - 180, 76});
  title->bold = true;
  ui::IconButton(view.panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-50, -50}, {68, 68},
                 std::move(onClose));

  // A tinted square that frames the portrait: the 250 picture is its centred child, which leaves a
  // rim of 25 on each side.
  UIImage* glow = ui::Sliced(view.panel, "ndSkin", kUIAtlas, "panel", ui::kTop, {0, -290}, {300, 300});
  glow->color = Color::Rgb(250, 226, 186);
  view.skinImage = ui::Image(glow->node(), "skinImage", kSkinsAtlas, "skin_1", ui::kCenter, {0, 0}, {250, 250});
  view.skinImage->preserveAspect = true;
  view.skinImage->raycastTarget = false;

  UIText* info =
      ui::Text(view.panel, "lblInfo", Localization::Get(infoKey), 34, kInk, ui::kBottom, {0, 228}, {kPanelW - 80, 100});
  info->wrap = true;

  view.action = ui::Button(view.panel, actionName, kUIAtlas, "btn_green", "", ui::kBottom, {0, 104}, {330, 110},
                           std::move(onAction));
  return view;
}

/*
 * Builds the rating prompt in code and handles its two buttons. BuildRateView is registered as a
 * template, CreateAndPop makes a view from it and pops it up, and the button callbacks lead back
 * into the component on the view's root. Both handlers close the dialog, and only the five-star
 * one opens the market page and marks the player as rated.
 */
#include "services/CorvaleRateComponent.h"

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AppConstant.h"
#include "services/RunningGame.h"
#include "services/ShareManager.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr float kPanelW = 620, kPanelH = 660;

rt::Node* BuildRateView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "RateView");
  // The component is attached before the widgets because the button callbacks below capture its
  // pointer.
  auto* rate = root->AddComponent<CorvaleRateComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title =
      ui::Text(panel, "lbTitle", Localization::Get("rate_title"), 50, kInk, ui::kTop, {0, -66}, {kPanelW - 170, 76});
  title->bold = true;
  ui::Solid(panel, "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -116}, {kPanelW - 80, 3})->raycastTarget = false;

  // The stars sit 96 apart around the middle: (i - 2) * 96 gives -192, -96, 0, 96 and 192. They
  // are decoration and take no touches.
  Node* stars = ui::Rect(panel, "ndStars", ui::kTop, {0, -200}, {5 * 96, 96});
  for (int i = 0; i < 5; ++i)
    ui::Image(stars, "star" + std::to_string(i + 1), kUIAtlas, "icon_star", ui::kCenter, {(i - 2) * 96.0f, 0}, {88, 88})
        ->raycastTarget = false;

  UIText* info =
      ui::Text(panel, "lbInfo", Localization::Get("rate_info"), 36, kInk, ui::kCenter, {0, -44}, {kPanelW - 90, 150});
  info->wrap = true;

  ui::Button(panel, "OnFiveStarClicked", kUIAtlas, "btn_green", Localization::Get("rate_five_star"), ui::kBottom,
             {0, 100}, {380, 104}, [rate] { rate->OnFiveStarClicked(); });
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-46, -46}, {68, 68},
                 [rate] { rate->OnCloseClicked(); });

  rate->lbTitle = title;
  rate->lbInfo = info;
  return root;
}
}  // namespace

void CorvaleRateComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildRateView); }

CorvaleRateComponent* CorvaleRateComponent::CreateAndPop() {
  // The template is registered on first use. This check and RegisterTemplate must build the same
  // prefixed path, or it would be registered again on each call.
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  CorvaleRateComponent* rate = CreateView<CorvaleRateComponent>(kViewPath);
  if (rate) rate->Popup();
  return rate;
}

void CorvaleRateComponent::OnFiveStarClicked() {
  if (node()->destroyed()) return;  // a second press in the same frame
  PlayButtonSound();
  ShareManager::Instance()->OpenMarket(AppConstant::PackageName);
  // The player counts as rated once the button is pressed; nothing here waits for or checks an
  // actual rating.
  RunningGame::Get().SetRated();
  Close();
}

void CorvaleRateComponent::OnCloseClicked() {
  // Close may already have destroyed the node through either button, so a late press must not
  // close it twice.
  if (node()->destroyed()) return;
  PlayButtonSound();
  Close();
}

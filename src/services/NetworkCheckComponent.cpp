/*
 * Builds the offline notice in code and controls when it appears and goes away. PopIfOffline
 * decides whether to show it, CreateAndPop creates the view from its registered template, and
 * either Update or the OK button closes it.
 */
#include "services/NetworkCheckComponent.h"

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr float kPanelW = 620, kPanelH = 520;

rt::Node* BuildNetworkView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "NetworkView");
  // Added before the controls so that the button's handler can capture it. The button sits under
  // the same root as the component.
  auto* notice = root->AddComponent<NetworkCheckComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title =
      ui::Text(panel, "lbTitle", Localization::Get("network_title"), 50, kInk, ui::kTop, {0, -66}, {kPanelW - 120, 76});
  title->bold = true;
  ui::Solid(panel, "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -116}, {kPanelW - 80, 3})->raycastTarget = false;
  UIText* info =
      ui::Text(panel, "lbInfo", Localization::Get("network_info"), 36, kInk, ui::kCenter, {0, 14}, {kPanelW - 90, 200});
  info->wrap = true;
  ui::Button(panel, "OnOkClicked", kUIAtlas, "btn_green", Localization::Get("ok_title"), ui::kBottom, {0, 96},
             {280, 96}, [notice] { notice->OnOkClicked(); });

  notice->lbTitle = title;
  notice->lbInfo = info;
  return root;
}
}  // namespace

void NetworkCheckComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildNetworkView);
}

NetworkCheckComponent* NetworkCheckComponent::CreateAndPop() {
  // The built-in view is registered only if the path has no template yet, so one registered
  // earlier stays in use.
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  NetworkCheckComponent* notice = CreateView<NetworkCheckComponent>(kViewPath);
  if (notice) notice->Popup();
  return notice;
}

NetworkCheckComponent* NetworkCheckComponent::PopIfOffline(bool& shown) {
  if (shown || IsReachable()) return nullptr;
  // Set before the view is created, so the notice is attempted once per flag even if CreateAndPop
  // returns null. While the device is online the flag stays untouched and a later call can still
  // pop it.
  shown = true;
  rt::LogInfo("network: the device is offline");
  return CreateAndPop();
}

bool NetworkCheckComponent::IsReachable() { return isReachable ? isReachable() : rt::SystemInfo::IsNetworkReachable(); }

void NetworkCheckComponent::Update(float) {
  // A node already marked destroyed is skipped, so an OK press followed by the connection's return
  // does not close the dialog twice.
  if (node()->destroyed() || !IsReachable()) return;
  rt::LogInfo("network: back online");
  Close();
}

void NetworkCheckComponent::OnOkClicked() {
  if (node()->destroyed()) return;  // a second press in the same frame
  PlayButtonSound();
  Close();
}

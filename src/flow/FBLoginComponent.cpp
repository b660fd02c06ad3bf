/*
 * Shows the social-login dialog and reports how it ended. CreateAndPop builds the view, stores
 * closeCallback and opens it; the login button asks FacebookManager and stores the answer. A
 * successful answer or the close button leads to Finish, which closes the dialog and passes the
 * last answer on. If no dialog can be made, closeCallback runs at once with an empty answer.
 */
#include "flow/FBLoginComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "player/PlayerMan.h"
#include "runtime/Localization.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/FacebookManager.h"
#include "services/Utils.h"

namespace {
using namespace rt;

constexpr Color kInk = Color::Rgb(58, 45, 42);
constexpr float kPanelW = 620, kPanelH = 640;

Node* BuildLoginView(Node* parent) {
  Node* root = ui::Fill(parent, "LoginView");
  auto* login = root->AddComponent<FBLoginComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title =
      ui::Text(panel, "lbTitle", Localization::Get("login_title"), 50, kInk, ui::kTop, {0, -62}, {kPanelW - 160, 70});
  title->bold = true;
  ui::Solid(panel, "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -108}, {kPanelW - 80, 3})->raycastTarget = false;
  UIText* info =
      ui::Text(panel, "lbInfo", Localization::Get("login_info"), 34, kInk, ui::kTop, {0, -200}, {kPanelW - 90, 150});
  info->wrap = true;

  // The one-time reward: a diamond and its amount.
  Node* reward = ui::Rect(panel, "ndReward", ui::kCenter, {0, -40}, {400, 90});
  UIImage* plate = ui::Sliced(reward, "plate", kUIAtlas, "panel_dark", ui::kCenter, {0, 0}, {300, 90});
  plate->color.a = 0.25f;
  plate->raycastTarget = false;
  ui::Image(reward, "icon", kUIAtlas, "diamond", ui::kCenter, {-60, 0}, {70, 70})->raycastTarget = false;
  UIText* amount = ui::Text(reward, "lblReward", "+" + std::to_string(FBLoginComponent::kBindReward), 46, kInk,
                            ui::kCenter, {40, 2}, {140, 60});
  amount->bold = true;
  // Kept so that CreateAndPop can hide the line once the reward has been claimed.
  login->ndReward = reward;

  ui::Button(panel, "FBLoginClicked", kUIAtlas, "btn_blue", Localization::Get("login_button"), ui::kBottom, {0, 100},
             {400, 104}, [login] { login->FBLoginClicked(); });
  ui::IconButton(panel, "CloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-46, -46}, {68, 68},
                 [login] { login->CloseClicked(); });
  return root;
}
}  // namespace

void FBLoginComponent::RegisterTemplate() { Resources::RegisterTemplate(GamePath(kViewPath), BuildLoginView); }

FBLoginComponent* FBLoginComponent::CreateAndPop(std::function<void(std::optional<FBLoginResponse>)> closeCallback) {
  // A template already registered under this path stays in place.
  if (!Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  auto* login = CreateView<FBLoginComponent>(kViewPath);
  if (!login) {
    // No dialog to ask in: go on as if the player had closed it.
    if (closeCallback) closeCallback(std::nullopt);
    return nullptr;
  }
  login->closeCallback = std::move(closeCallback);
  if (login->ndReward) login->ndReward->SetActive(!PlayerMan::Instance()->player.clamedBindFBReward);
  login->Popup();
  return login;
}

// The handler captures a node reference rather than this and looks the component up again, because
// the answer can arrive after the dialog has gone.
void FBLoginComponent::FBLoginClicked() {
  if (node()->destroyed()) return;
  PlayButtonSound();
  Utils::Instance()->ShowLoading();
  NodeRef self = node()->Ref();
  FacebookManager::Instance()->FBLogin([self](const FBLoginResponse& r) {
    // The callback stays stored: an answer after the dialog has gone is not for it.
    Node* view = self.Get();
    if (!view || view->destroyed()) return;
    auto* login = view->GetComponent<FBLoginComponent>();
    // Stored even when the login failed, so closing afterwards reports that failure instead of an
    // empty answer. The dialog then stays open for another try, whose answer replaces this one.
    login->bindFbResponse = r;
    Utils::Instance()->HideLoading();
    if (r.success) login->Finish();
  });
}

void FBLoginComponent::CloseClicked() {
  if (node()->destroyed()) return;
  PlayButtonSound();
  Finish();
}

// Callback and answer are taken into locals before Close, which may destroy this object. The
// member is cleared, so the callback runs at most once.
void FBLoginComponent::Finish() {
  auto callback = std::move(closeCallback);
  closeCallback = nullptr;
  std::optional<FBLoginResponse> response = bindFbResponse;
  Close();
  if (callback) callback(response);
}

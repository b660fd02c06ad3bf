/*
 * Builds and runs the two dialogs that end a try of an edited level, one for a win and one for a
 * loss. CreateAndPop registers a builder as the view's template, creates the view, stores the
 * caller's callbacks in the component and only then pops it up. The builders wire the buttons to
 * the component's click handlers. Continue and Retry close the dialog before running their
 * callback, the close button runs none, and Upload leaves the dialog open while LevelMan works.
 */
#include "editor/CorvaleTryDialogs.h"

#include "config/GamePrefix.h"
#include "editor/EditorWidgets.h"
#include "flow/LevelMan.h"
#include "runtime/Localization.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"

namespace {
using namespace rt;
using namespace editorui;

const Color kWinGreen = Color::Rgb(62, 150, 58);
const Color kLossRed = Color::Rgb(196, 72, 52);
constexpr float kPanelW = 620;

// The panel with its title, close button and a picture from the board under the title.
Node* Panel(Node* root, const std::string& title, Color titleColor, const std::string& picture, float height,
            std::function<void()> onClose) {
  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, height})->node();
  // The title box is 170 units narrower than the panel, 450 in all, which leaves room at the sides
  // for the close button.
  Label(panel, "lblTitle", title, 46, titleColor, ui::kTop, {0, -72}, {kPanelW - 170, 64});
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-50, -50}, {64, 64},
                 std::move(onClose));
  UIImage* frame = ui::Sliced(panel, "ndPicture", kUIAtlas, "panel_dark", ui::kTop, {0, -200}, {180, 150});
  frame->color.a = 0.25f;
  // The frame and its picture are decoration, so neither is a target for pointer hits.
  frame->raycastTarget = false;
  UIImage* pic = ui::Image(frame->node(), "picture", kSquareAtlas, picture, ui::kCenter, {0, 0}, {120, 120});
  pic->preserveAspect = true;
  pic->raycastTarget = false;
  return panel;
}

UIText* Info(Node* panel, const std::string& name, const std::string& text, float y, float height = 90) {
  UIText* t = ui::Text(panel, name, text, 30, kPanelInk, ui::kTop, {0, y}, {kPanelW - 90, height});
  t->wrap = true;
  return t;
}

Node* BuildTryWinView(Node* parent) {
  Node* root = ui::Fill(parent, "TryWinView");
  // The component is added before the panel is built because the button callbacks capture its
  // pointer.
  auto* dlg = root->AddComponent<CorvaleTrySuccessComponent>();
  Node* panel = Panel(root, Localization::Get("create_try_win_title"), kWinGreen, "element_sheep1_1", 700,
                      [dlg] { dlg->OnCloseClicked(); });
  dlg->lblInfo = Info(panel, "lblInfo", "", -330);

  // ndUpload and ndNotUpload sit at the same place above the bottom edge; CreateAndPop activates
  // one and hides the other.
  dlg->ndUpload = ui::Rect(panel, "ndUpload", ui::kBottom, {0, 250}, {kPanelW - 60, 110});
  dlg->btnUpload = IconFaceButton(dlg->ndUpload, "UploadClicked", "btn_orange", "icon_share", "", ui::kCenter, {0, 0},
                                  {420, 104}, [dlg] { dlg->UploadClicked(); });
  Node* face = dlg->btnUpload->node();
  // Moves the icon to the left so that the caption, centred at x 30, fits beside it on the same
  // button face.
  face->Find("icon")->localPosition = {-140, 2, 0};
  Label(face, "Text", Localization::Get("create_upload"), 42, kInk, ui::kCenter, {30, 4}, {260, 60});

  dlg->ndNotUpload = ui::Rect(panel, "ndNotUpload", ui::kBottom, {0, 250}, {kPanelW - 60, 130});
  dlg->lblTips = ui::Text(dlg->ndNotUpload, "lblTips", "", 28, kLossRed, ui::kCenter, {0, 0}, {kPanelW - 90, 120});
  dlg->lblTips->wrap = true;

  // The position passed here is temporary: the button is then anchored to the bottom and placed at
  // {0, 100}.
  CaptionButton(panel, "ContinueClicked", "btn_green", Localization::Get("create_keep_editing"), {0, -240}, {420, 100},
                [dlg] { dlg->ContinueClicked(); })
      ->node()
      ->GetComponent<RectTransform>()
      ->SetAnchor(ui::kBottom);
  panel->Find("ContinueClicked")->localPosition = {0, 100, 0};
  return root;
}

Node* BuildTryFailView(Node* parent) {
  Node* root = ui::Fill(parent, "TryFailView");
  auto* dlg = root->AddComponent<CorvaleTryFailComponent>();
  Node* panel = Panel(root, Localization::Get("create_try_fail_title"), kLossRed, "element_wolf1_1", 680,
                      [dlg] { dlg->OnCloseClicked(); });
  Info(panel, "lblInfo", Localization::Get("create_try_fail_info"), -330);
  UIButton* retry = CaptionButton(panel, "RetryClicked", "btn_green", Localization::Get("result_retry"), {0, 0},
                                  {420, 100}, [dlg] { dlg->RetryClicked(); });
  retry->node()->GetComponent<RectTransform>()->SetAnchor(ui::kBottom);
  // Retry at 220 and Continue at 90 are 130 apart; with both 100 high, a gap of 30 remains between
  // them.
  retry->node()->localPosition = {0, 220, 0};
  UIButton* cont = CaptionButton(panel, "ContinueClicked", "btn_blue", Localization::Get("create_keep_editing"), {0, 0},
                                 {420, 100}, [dlg] { dlg->ContinueClicked(); });
  cont->node()->GetComponent<RectTransform>()->SetAnchor(ui::kBottom);
  cont->node()->localPosition = {0, 90, 0};
  return root;
}
}  // namespace

// ---- Try won ------------------------------------------------------------------------------------

void CorvaleTrySuccessComponent::RegisterTemplate() {
  Resources::RegisterTemplate(GamePath(kViewPath), BuildTryWinView);
}

CorvaleTrySuccessComponent* CorvaleTrySuccessComponent::CreateAndPop(const std::string& content, bool canUpload,
                                                                     const std::string& tips,
                                                                     std::function<void()> continueAction) {
  // Registering comes first so that the builder is in place when the view is requested.
  RegisterTemplate();
  auto* dlg = CreateView<CorvaleTrySuccessComponent>(kViewPath);
  // Without a view nothing is shown, the callback is dropped and the caller gets null.
  if (!dlg) return nullptr;
  dlg->data = content;
  dlg->continueAction = std::move(continueAction);
  // The content is filled in before Popup, so the dialog appears with the right half showing. The
  // tips are set in both cases but sit under ndNotUpload, which is hidden when uploading is
  // allowed.
  if (dlg->ndUpload) dlg->ndUpload->SetActive(canUpload);
  if (dlg->ndNotUpload) dlg->ndNotUpload->SetActive(!canUpload);
  if (dlg->lblTips) dlg->lblTips->text = tips;
  dlg->Popup();
  return dlg;
}

void CorvaleTrySuccessComponent::UploadClicked() {
  // A click while an upload is still pending is ignored, so the same level is not sent twice at
  // once.
  if (uploading_) return;
  PlayButtonSound();
  uploading_ = true;
  // The reply can arrive after the dialog has gone. The callback tests this reference before it
  // touches any member through `this`.
  NodeRef self = node()->Ref();
  LevelMan::Instance()->TryUploadLevel(data, [this, self](bool ok) {
    if (!self) return;
    // One upload per won try; a failed one may be sent again.
    uploading_ = false;
    // After a success the button stays disabled; after a failure it remains usable and uploading_
    // is already cleared for another attempt.
    if (ok && btnUpload) btnUpload->interactable = false;
  });
}

void CorvaleTrySuccessComponent::ContinueClicked() {
  PlayButtonSound();
  // The callback is copied to a local so that running it after Close does not depend on this
  // dialog still existing.
  auto action = continueAction;
  Close();
  if (action) action();
}

// Closes without running continueAction, unlike ContinueClicked.
void CorvaleTrySuccessComponent::OnCloseClicked() {
  PlayButtonSound();
  Close();
}

// ---- Try lost -----------------------------------------------------------------------------------

void CorvaleTryFailComponent::RegisterTemplate() { Resources::RegisterTemplate(GamePath(kViewPath), BuildTryFailView); }

CorvaleTryFailComponent* CorvaleTryFailComponent::CreateAndPop(std::function<void()> retryAction,
                                                               std::function<void()> continueAction) {
  RegisterTemplate();
  auto* dlg = CreateView<CorvaleTryFailComponent>(kViewPath);
  if (!dlg) return nullptr;
  // Both callbacks are stored before Popup, so they are ready for the first click; either may be
  // empty, as the handlers test them.
  dlg->retryAction = std::move(retryAction);
  dlg->continueAction = std::move(continueAction);
  dlg->Popup();
  return dlg;
}

void CorvaleTryFailComponent::RetryClicked() {
  PlayButtonSound();
  // Copied before Close for the same reason as in the win dialog: the call must not read a member
  // of a closed dialog.
  auto action = retryAction;
  Close();
  if (action) action();
}

void CorvaleTryFailComponent::ContinueClicked() {
  PlayButtonSound();
  auto action = continueAction;
  Close();
  if (action) action();
}

// Dismissing the dialog runs neither the retry nor the continue callback.
void CorvaleTryFailComponent::OnCloseClicked() {
  PlayButtonSound();
  Close();
}

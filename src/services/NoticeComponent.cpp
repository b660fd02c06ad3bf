/*
 * Provides a message dialog with either one OK button or a Yes/No pair. The CreateAndPop functions
 * create the view, fill it through the matching InitWith method and only then pop it up, so it
 * never appears with blank labels. Every button leads to Finish, which closes the dialog and runs
 * the stored callback for that answer.
 */
#include "services/NoticeComponent.h"

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr float kPanelW = 620, kPanelH = 480;

// Looks up the text node inside a button. The result may be null, which is why the InitWith
// methods check each label before writing to it.
rt::UIText* Label(rt::UIButton* button) {
  rt::Node* text = button->node()->Find("Text");
  return text ? text->GetComponent<rt::UIText>() : nullptr;
}

rt::Node* BuildNoticeView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "NoticeView");
  auto* notice = root->AddComponent<NoticeComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title =
      ui::Text(panel, "lbTitle", Localization::Get("notice_title"), 50, kInk, ui::kTop, {0, -62}, {kPanelW - 160, 70});
  title->bold = true;
  ui::Solid(panel, "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -108}, {kPanelW - 80, 3})->raycastTarget = false;
  UIText* info = ui::Text(panel, "lbInfo", "", 38, kInk, ui::kCenter, {0, 24}, {kPanelW - 80, 200});
  info->wrap = true;

  // The two button rows occupy the same place at the bottom of the panel. InitWithYes and
  // InitWithYesNo activate one and hide the other, so a notice needs one of them before it is
  // shown.
  Node* yes = ui::Rect(panel, "ndYesParent", ui::kBottom, {0, 92}, {kPanelW, 100});
  UIButton* ok = ui::Button(yes, "OnOkClicked", kUIAtlas, "btn_green", " ", ui::kCenter, {0, 0}, {280, 96},
                            [notice] { notice->OnOkClicked(); });

  Node* yesNo = ui::Rect(panel, "ndYesNoParent", ui::kBottom, {0, 92}, {kPanelW, 100});
  UIButton* no = ui::Button(yesNo, "OnNoClicked", kUIAtlas, "btn_grey", " ", ui::kCenter, {-140, 0}, {250, 96},
                            [notice] { notice->OnNoClicked(); });
  UIButton* confirm = ui::Button(yesNo, "OnYesClicked", kUIAtlas, "btn_green", " ", ui::kCenter, {140, 0}, {250, 96},
                                 [notice] { notice->OnYesClicked(); });

  UIButton* close = ui::IconButton(panel, "ndClose", kUIAtlas, "icon_close", ui::kTopRight, {-46, -46}, {68, 68},
                                   [notice] { notice->OnCloseClicked(); });

  notice->ndYesParent = yes;
  notice->ndYesNoParent = yesNo;
  notice->ndClose = close->node();
  notice->lbOk = Label(ok);
  notice->lbYes = Label(confirm);
  notice->lbNo = Label(no);
  notice->lbInfo = info;
  notice->lbTitle = title;
  return root;
}
}  // namespace

void NoticeComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildNoticeView); }

NoticeComponent* NoticeComponent::Create() {
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  return CreateView<NoticeComponent>(kViewPath);
}

// Uses the localized OK text as the label and leaves the rest to the overload below.
NoticeComponent* NoticeComponent::CreateAndPopYes(const std::string& info, std::function<void()> okAction) {
  return CreateAndPopYes(info, std::move(okAction), rt::Localization::Get("ok_title"));
}

NoticeComponent* NoticeComponent::CreateAndPopYes(const std::string& info, std::function<void()> okAction,
                                                  const std::string& button) {
  NoticeComponent* notice = Create();
  // Without a view nothing is shown and the callback is never run, so callers must handle a null
  // result.
  if (!notice) return nullptr;
  notice->InitWithYes(info, button, std::move(okAction));
  notice->Popup();
  return notice;
}

NoticeComponent* NoticeComponent::CreateAndPopYesNo(const std::string& info, const std::string& yesInfo,
                                                    const std::string& cancelInfo, std::function<void()> okAction,
                                                    std::function<void()> noAction) {
  NoticeComponent* notice = Create();
  if (!notice) return nullptr;
  notice->InitWithYesNo(info, yesInfo, cancelInfo, std::move(okAction), std::move(noAction));
  notice->Popup();
  return notice;
}

void NoticeComponent::InitWithYes(const std::string& info, const std::string& button, std::function<void()> okAction) {
  if (ndYesNoParent) ndYesNoParent->SetActive(false);
  if (ndYesParent) ndYesParent->SetActive(true);
  if (lbInfo) lbInfo->text = info;
  if (lbOk) lbOk->text = button;
  // An empty action is fine: Finish then just closes the dialog.
  okCallback = std::move(okAction);
}

void NoticeComponent::InitWithYesNo(const std::string& info, const std::string& yesInfo, const std::string& cancelInfo,
                                    std::function<void()> okAction, std::function<void()> noAction) {
  if (ndYesNoParent) ndYesNoParent->SetActive(true);
  if (ndYesParent) ndYesParent->SetActive(false);
  if (lbYes) lbYes->text = yesInfo;
  if (lbNo) lbNo->text = cancelInfo;
  okCallback = std::move(okAction);
  noCallback = std::move(noAction);
  if (lbInfo) lbInfo->text = info;
  // The corner button answers the same as Yes, so it is hidden here and the player has to choose
  // between the two labelled buttons.
  if (ndClose) ndClose->SetActive(false);
}

void NoticeComponent::OnOkClicked() { Finish(true); }
void NoticeComponent::OnYesClicked() { Finish(true); }
// Closing a one-button notice counts as confirming it, so the OK action runs whichever way the
// player dismisses it.
void NoticeComponent::OnCloseClicked() { Finish(true); }
void NoticeComponent::OnNoClicked() { Finish(false); }

// Maps the answer to its callback: true picks okCallback, false picks noCallback. For example, a
// press on No arrives as Finish(false), plays the sound, closes the dialog and runs the action
// given as noAction.
void NoticeComponent::Finish(bool ok) {
  if (node()->destroyed()) return;  // a second press in the same frame
  PlayButtonSound();
  // Copied to a local so that the call below does not depend on the component after Close. Running
  // it last also lets the action open another dialog once this one has been closed.
  auto callback = ok ? okCallback : noCallback;
  Close();
  if (callback) callback();
}

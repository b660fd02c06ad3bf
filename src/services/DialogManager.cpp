/*
 * Keeps the open dialogs in a stack and orders the canvas children so that the single overlay lies
 * directly below the top dialog. Popup creates the overlay on demand, and Close destroys it with
 * the last dialog or moves it down under the next. Views can also be destroyed elsewhere, so the
 * methods that change or query the stack first call DropDeadEntries; after that each entry's raw
 * pointer can be used.
 */
#include "services/DialogManager.h"

#include <algorithm>

#include "config/GamePrefix.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Tween.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"

void DialogManager::Popup(rt::Node* dlg, const std::optional<DialogOptions>& param) {
  if (!dlg || dlg->destroyed()) {
    rt::LogError("DialogManager: Popup without a view");
    return;
  }
  DropDeadEntries();
  if (!overLay_) CreateOverlay();
  // The raw pointer serves for comparison, the NodeRef tells whether the view still exists.
  dialogStack_.push_back({dlg, dlg->Ref()});
  AttachScene(dlg);
  // Overlay on top of what was there, the new dialog above it.
  if (rt::Node* overlay = overLay_.Get()) overlay->SetAsLastSibling();
  dlg->SetAsLastSibling();

  // The first match wins: a map with both "withoutAnim" and "darkColor" leaves the overlay's
  // colour alone. The colour options also skip the animation.
  if (!param) {
    ShowDialogAnim(dlg);
  } else if (param->count("withoutAnim")) {
    // shown as it is
  } else if (param->count("darkColor")) {
    if (auto* img = overLay_.Get() ? overLay_.Get()->GetComponent<rt::UIImage>() : nullptr) img->color = layerDarkColor;
  } else if (param->count("blueColor")) {
    if (auto* img = overLay_.Get() ? overLay_.Get()->GetComponent<rt::UIImage>() : nullptr) img->color = layerBlueColor;
  } else {
    ShowDialogAnim(dlg);
  }
  // Sent last, so handlers find the stack and overlay complete.
  TTEventDispatcher::Instance()->DispatchEvent(Constant::DialogPoped);
}

void DialogManager::Close(rt::Node* dlg) {
  DropDeadEntries();
  // Searches from the top down, so a view pushed twice loses its upper entry.
  auto it = std::find_if(dialogStack_.rbegin(), dialogStack_.rend(), [&](const Entry& e) { return e.view == dlg; });
  if (it == dialogStack_.rend()) return;
  // Turns the reverse iterator into a forward one to the same element: for the top of three,
  // it.base() is end(), and next(it).base() is index 2.
  dialogStack_.erase(std::next(it).base());
  rt::Engine::Get().Destroy(dlg);
  TTEventDispatcher::Instance()->DispatchEvent(Constant::DialogClosed);

  // Handlers of DialogClosed may have closed or destroyed further views, so the stack is examined
  // afresh.
  DropDeadEntries();
  if (dialogStack_.empty()) {
    if (rt::Node* overlay = overLay_.Get()) rt::Engine::Get().Destroy(overlay);
    overLay_ = rt::NodeRef();
  } else {
    // Both moves are needed, in this order: A, B, overlay is left after C closes, becomes A,
    // overlay, B, and B is on top again.
    if (rt::Node* overlay = overLay_.Get()) overlay->SetAsLastSibling();
    dialogStack_.back().view->SetAsLastSibling();
  }
}

void DialogManager::CloseAll() {
  DropDeadEntries();
  // Takes the top anew each round, since handlers can change the stack; a dialog they open
  // meanwhile is closed too.
  while (!dialogStack_.empty()) {
    Close(dialogStack_.back().view);
    DropDeadEntries();
  }
}

bool DialogManager::HasDialog() {
  DropDeadEntries();
  return !dialogStack_.empty();
}

bool DialogManager::IsTopestDialog(rt::Node* view) {
  DropDeadEntries();
  return !dialogStack_.empty() && dialogStack_.back().view == view;
}

rt::Node* DialogManager::TopDialog() {
  DropDeadEntries();
  return dialogStack_.empty() ? nullptr : dialogStack_.back().view;
}

std::vector<rt::Node*> DialogManager::dialogStack() const {
  std::vector<rt::Node*> out;
  // A const method cannot drop dead entries, so it passes over them.
  for (const Entry& e : dialogStack_)
    if (e.ref) out.push_back(e.view);
  return out;
}

void DialogManager::CreateOverlay() {
  rt::Node* overlay = rt::Engine::Get().CreateNode(kOverlayName);
  auto* img = overlay->AddComponent<rt::UIImage>();
  img->SetSprite(kUIAtlas, "white");
  img->type = rt::UIImage::Type::Sliced;
  img->color = layerNormalColor;
  AttachScene(overlay);
  overLay_ = overlay->Ref();
}

void DialogManager::AttachScene(rt::Node* dlg) {
  rt::Node* canvas = rt::Engine::Get().Find(kCanvasName);
  if (canvas) {
    dlg->SetParent(canvas);
  } else {
    rt::LogError("DialogManager: the scene has no Canvas for " + dlg->name);
  }
  dlg->localPosition = {0, 0, 0};
  dlg->localScale = {1, 1, 1};
  auto* rect = dlg->GetComponent<rt::RectTransform>();
  if (!rect) rect = dlg->AddComponent<rt::RectTransform>();
  rect->Stretch();
}

void DialogManager::ShowDialogAnim(rt::Node* dlg) {
  // Replaces the scale of 1 set by AttachScene, so it has to run after it. The steps overshoot,
  // dip and settle in 0.066 + 0.05 + 0.084 = 0.2.
  dlg->localScale = {0.8f, 0.8f, 1};
  auto seq = rt::MakeSequence(dlg);
  seq->Append(rt::DoScale(dlg, rt::Vec3{1.05f, 1.05f, 1}, 0.066))
      .Append(rt::DoScale(dlg, rt::Vec3{0.98f, 0.98f, 1}, 0.05))
      .Append(rt::DoScale(dlg, rt::Vec3{1, 1, 1}, 0.084));
}

void DialogManager::DropDeadEntries() {
  bool hadDialogs = !dialogStack_.empty();
  std::erase_if(dialogStack_, [](const Entry& e) { return !e.ref; });
  // Acts only if this call emptied the stack. While Close announces the last dialog the stack is
  // already empty, so a handler asking HasDialog leaves the overlay to Close.
  if (hadDialogs && dialogStack_.empty() && overLay_) {
    rt::Engine::Get().Destroy(overLay_.Get());
    overLay_ = rt::NodeRef();
  }
}

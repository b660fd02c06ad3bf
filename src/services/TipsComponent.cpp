/*
 * Builds and plays the toast in code. CreateAndPop makes sure a template exists, instantiates it,
 * fills it through InitWith and hands over to Popup, which places the view and starts PlayAnim.
 * The sequence ends in OnAnimEnd, which destroys the node and runs the stored callback. The order
 * matters, because PlayAnim works from the position Popup has set.
 */
#include "services/TipsComponent.h"

#include "config/GamePrefix.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"

namespace {
rt::Node* BuildTipsView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Rect(parent, "TipsView", ui::kCenter, {0, 0}, {560, 104});
  auto* group = root->AddComponent<CanvasGroup>();
  // The group and the background both stay out of raycasts, so the toast does not take touches
  // from what lies under it.
  group->blocksRaycasts = false;
  group->interactable = false;
  UIImage* bg = ui::Sliced(root, "bg", kUIAtlas, "panel_dark", ui::kCenter, {0, 0}, {560, 104});
  bg->raycastTarget = false;
  bg->color = Color(1, 1, 1, 0.94f);
  UIText* label = ui::Text(root, "lbTips", "", 40, Color::Rgb(255, 255, 255), ui::kCenter, {0, 2}, {510, 84});
  label->bold = true;
  label->outlineColor = Color::Rgb(0, 0, 0, 110);
  label->outlineWidth = 2;
  root->AddComponent<TipsComponent>()->lbTips = label;
  return root;
}
}  // namespace

void TipsComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(kPath, BuildTipsView); }

// Returns null when the view cannot be made or lacks the component; `end` is then dropped without
// being called.
TipsComponent* TipsComponent::CreateAndPop(const std::string& tips, std::function<void()> end) {
  // A template already registered under kPath is kept; the built-in one is only the fallback.
  if (!rt::Resources::HasTemplate(kPath)) RegisterTemplate();
  rt::Node* view = rt::Resources::Instantiate(kPath, nullptr);
  auto* comp = view ? view->GetComponent<TipsComponent>() : nullptr;
  if (!comp) {
    rt::LogError("TipsComponent: the tips view has no TipsComponent");
    if (view) rt::Engine::Get().Destroy(view);
    return nullptr;
  }
  comp->InitWith(tips, std::move(end));
  comp->Popup();
  return comp;
}

void TipsComponent::InitWith(const std::string& tips, std::function<void()> end) {
  closeAction = std::move(end);
  if (lbTips) lbTips->text = tips;
  ++popCount;
  lastTips = tips;
}

void TipsComponent::Popup() {
  rt::Node* self = node();
  if (rt::Node* canvas = rt::Engine::Get().Find("Canvas")) {
    self->SetParent(canvas);
  } else {
    rt::LogError("TipsComponent: the scene has no Canvas");
  }
  self->localScale = {1, 1, 1};
  // The canvas covers the screen, so its centre is where the camera sees the screen centre.
  if (auto* rect = self->GetComponent<rt::RectTransform>()) rect->SetAnchor(rt::ui::kCenter);
  self->localPosition = {0, 0, 0};
  self->SetAsLastSibling();
  PlayAnim();
}

void TipsComponent::PlayAnim() {
  rt::Node* self = node();
  auto* group = self->GetComponent<rt::CanvasGroup>();
  if (!group) group = self->AddComponent<rt::CanvasGroup>();
  auto setAlpha = [group](float a) { group->alpha = a; };
  group->alpha = 0;
  self->localScale = {0.7f, 0.7f, 1};

  auto popIn = rt::DoScale(self, rt::Vec3{1, 1, 1}, kPopInSeconds);
  popIn->SetEase(rt::Ease::OutBack);
  // The target is computed here, not when the move begins, so the position must be final by now.
  auto rise = rt::DoLocalMove(self, self->localPosition + rt::Vec3{0, 60, 0}, kFadeSeconds);
  rise->SetEase(rt::Ease::InQuad);
  auto seq = rt::MakeSequence(self);
  // Pop-in takes 0.2 s with the fade-in done after 0.15 s, the hold lasts 1.0 - 0.2 = 0.8 s, and
  // rise and fade-out share the last 0.5 s: 1.5 s in all.
  seq->Append(popIn)
      .Join(rt::DoValue(0, 1, kPopInSeconds * 0.75, setAlpha, self))
      .AppendInterval(kShowSeconds - kPopInSeconds)
      .Append(rise)
      .Join(rt::DoValue(1, 0, kFadeSeconds, setAlpha, self))
      .AppendCallback([this] { OnAnimEnd(); });
}

void TipsComponent::OnAnimEnd() {
  // A repeated call does nothing, so closeAction runs at most once.
  if (ended_) return;
  ended_ = true;
  // Moved to a local first, so the callback can run after Destroy without touching the component's
  // fields.
  auto end = std::move(closeAction);
  closeAction = nullptr;
  rt::Engine::Get().Destroy(node());
  if (end) end();
}

/*
 * Builds the loading view in code and shows it through the dialog stack. Create registers the
 * builder if no template exists yet, then instantiates it, so callers need no setup; CreateAndPop
 * adds the Popup below.
 */
#include "services/LoadingComponent.h"

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Resources.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"

namespace {
rt::Node* BuildLoadingView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "Loading");
  auto* loading = root->AddComponent<LoadingComponent>();
  Node* box = ui::Sliced(root, "bg", kUIAtlas, "panel_dark", ui::kCenter, {0, 0}, {320, 250})->node();
  UIImage* spinner = ui::Image(box, "sprLoading", kUIAtlas, "icon_refresh", ui::kCenter, {0, 34}, {96, 96});
  spinner->preserveAspect = true;
  spinner->raycastTarget = false;
  Node* spin = spinner->node();
  // Linear easing and Restart make the turn look endless: 0 and -360 are the same angle, so the
  // jump back is invisible. After 0.3 of the 1.2 the icon stands at -90.
  DoValue(
      0, -360, 1.2, [spin](float deg) { spin->localRotation = deg; }, spin)
      ->SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart);
  UIText* label = ui::Text(box, "lbLoading", Localization::Get("loading_title"), 36, Color::Rgb(255, 255, 255),
                           ui::kCenter, {0, -68}, {280, 56});
  label->bold = true;
  (void)loading;
  return root;
}
}  // namespace

void LoadingComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildLoadingView); }

LoadingComponent* LoadingComponent::Create() {
  if (!rt::Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  return CreateView<LoadingComponent>(kViewPath);
}

LoadingComponent* LoadingComponent::CreateAndPop() {
  LoadingComponent* loading = Create();
  // Create can return null, which is passed on to the caller.
  if (loading) loading->Popup();
  return loading;
}

// The key makes DialogManager leave the view at full scale.
void LoadingComponent::Popup() { DialogManager::Instance()->Popup(node(), DialogOptions{{"withoutAnim", "true"}}); }

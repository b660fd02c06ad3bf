/*
 * Tracks a single loading view through a node reference.
 */
#include "shell/Utils.h"

#include "shell/LoadingComponent.h"

void Utils::ShowLoading() {
  if (loading_) return;
  LoadingComponent* loading = LoadingComponent::Create();
  if (!loading) return;
  loading_ = loading->node()->Ref();
  loading->Popup();
}

void Utils::HideLoading() {
  rt::Node* view = loading_.Get();
  // Emptied before Close, so the view no longer counts as shown while it closes.
  loading_ = rt::NodeRef();
  if (!view) return;
  if (auto* loading = view->GetComponent<LoadingComponent>()) loading->Close();
}

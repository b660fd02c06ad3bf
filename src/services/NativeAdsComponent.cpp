/*
 * Ties one named native ad to the life of its component, using dialog events to decide when the ad
 * is shown or removed.
 */
#include "services/NativeAdsComponent.h"

#include "services/AdsManager.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"

void NativeAdsComponent::Start() {
  TTEventDispatcher* events = TTEventDispatcher::Instance();
  events->AddEventListener(Constant::DialogClosed, this, &NativeAdsComponent::OnDialogClosed);
  events->AddEventListener(Constant::DialogPoped, this, &NativeAdsComponent::OnDialogPoped);
  ShowAd();
}

void NativeAdsComponent::OnDestroy() {
  // During shutdown the singletons may already be gone, and HasInstance avoids asking for an
  // instance that no longer exists.
  if (TTEventDispatcher::HasInstance()) {
    TTEventDispatcher* events = TTEventDispatcher::Instance();
    events->RemoveEventListener(Constant::DialogClosed, this, &NativeAdsComponent::OnDialogClosed);
    events->RemoveEventListener(Constant::DialogPoped, this, &NativeAdsComponent::OnDialogPoped);
  }
  if (AdsManager::HasInstance()) AdsManager::Instance()->RemoveNativeAd(kAdName);
}

void NativeAdsComponent::OnDialogPoped() {
  ++popedCount;
  AdsManager::Instance()->RemoveNativeAd(kAdName);
}

void NativeAdsComponent::OnDialogClosed() {
  --popedCount;
  // With two dialogs open the count is 2; closing one leaves 1 and the ad stays away, closing the
  // other brings it back.
  if (popedCount <= 0) ShowAd();
}

void NativeAdsComponent::ShowAd() { AdsManager::Instance()->ShowNativeAd(kAdName, {0, static_cast<float>(offsetY)}); }

/*
 * Forwards mail, store and system share requests to the native side, and runs the share button's
 * flow. ShareClicked picks a page address, records the start and calls the Facebook share with an
 * image path and message. The response arrives in a callback that records success or failure and
 * opens a matching notice.
 */
#include "services/ShareManager.h"

#include "runtime/Paths.h"
#include "services/AnalyseManager.h"
#include "services/AndroidUtils.h"
#include "services/Constant.h"
#include "services/CrossPromoManager.h"
#include "services/DialogComponent.h"
#include "services/FacebookManager.h"
#include "services/NoticeComponent.h"

void ShareManager::SendEmail(const std::string& address, const std::string& subject, const std::string& body) {
  AndroidUtils::Instance()->CallStatic("sendEmail", address, subject, body);
}

void ShareManager::OpenMarket(const std::string& packageName) {
  AndroidUtils::Instance()->CallStatic("openApplicationMarket", packageName);
}

void ShareManager::SystemShare(const std::string& fileName, const std::string& message) {
  AndroidUtils::Instance()->CallStatic("systemShare", fileName, message);
}

std::string ShareComponent::PageAddress() {
  std::string url = CrossPromoManager::Instance()->GetRandomShareUrl();
  return url.empty() ? Constant::ShareUrl : url;
}

// Only builds the path; the image itself is not created or checked here.
std::string ShareComponent::ImagePath() { return rt::Paths::CacheDir().string() + "/Screenshot.png"; }

void ShareComponent::ShareClicked() {
  DialogComponent::PlayButtonSound();
  std::string url = PageAddress();
  AnalyseManager::Instance()->TrackEvent("ShareStart", AnalyseManager::Params{});
  // The callback captures nothing, so it does not depend on this component still existing when the
  // response comes.
  FacebookManager::Instance()->Share(url, ImagePath(), kMessage, [](const FBShareResponse& response) {
    if (response.success) {
      AnalyseManager::Instance()->TrackEvent("ShareSuccess", AnalyseManager::Params{});
      NoticeComponent::CreateAndPopYes("Share Success", nullptr);
    } else {
      // The response's message goes to analytics as the reason; the player sees only the general
      // text.
      AnalyseManager::Instance()->TrackEvent("ShareFailed", AnalyseManager::Params{{"reason", response.message}});
      NoticeComponent::CreateAndPopYes("Share Failed", nullptr);
    }
  });
}

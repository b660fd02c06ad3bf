/*
 * Builds the banner's nodes and decides in Start whether the banner is seen. Start reads the
 * settings and a random item from CrossPromoManager, decodes the cached file and only then keeps
 * the item; each earlier exit hides the node and leaves crossItem empty, which OnAdsClicked tests
 * before it opens the address. Start looks at the manager's state once, so a banner that finishes
 * downloading later does not appear in this view.
 */
#include "services/CrossProm.h"

#include <memory>

#include "platform/GifDecoder.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"
#include "runtime/UIButton.h"
#include "runtime/UIGifImage.h"
#include "services/AnalyseManager.h"
#include "services/RunningGame.h"

namespace {

// Names and addresses came from the network: one log line each.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// Store addresses open only as web or store links.
bool IsStoreLink(const std::string& url) {
  for (const char* scheme : {"https://", "http://", "market://"})
    if (url.rfind(scheme, 0) == 0) return true;
  return false;
}

}  // namespace

CrossProm* CrossProm::Create(rt::Node* parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 size) {
  rt::Node* root = rt::ui::Rect(parent, name, anchor, pos, size);
  rt::Node* button = rt::ui::Fill(root, "OnAdsClicked");
  rt::Node* image = rt::ui::Fill(button, "animatedImage");
  auto* cross = root->AddComponent<CrossProm>();
  cross->animatedImage = image->AddComponent<rt::UIGifImage>();
  button->AddComponent<rt::UIButton>()->onClick = [cross] { cross->OnAdsClicked(); };
  return cross;
}

void CrossProm::Hide() { node()->SetActive(false); }

void CrossProm::Start() {
  crossCfg = CrossPromoManager::Instance()->GetCrossCfg();
  if (!crossCfg.open) {
    Hide();
    rt::LogInfo("Cross Prom UI Closed");
    return;
  }
  // The limit itself passes: with level 5, a level 4 player gets no banner and a level 5 player
  // does.
  if (RunningGame::Get().PlayerLevel() < crossCfg.level) {
    Hide();
    rt::LogInfo("Cross Prom UI Closed: level limit:" + std::to_string(crossCfg.level));
    return;
  }
  std::optional<CrossLocalItem> item = CrossPromoManager::Instance()->GetLoadedCrossItem();
  if (!item) {
    rt::LogInfo("Cross Prom UI No Items");
    Hide();
    return;
  }
  auto picture = std::make_shared<rt::AnimatedPicture>();
  // Logged as it stands when animatedImage is null, because the || then skips DecodeFile, which
  // would fill in its own text.
  std::string error = "no GIF player";
  if (!animatedImage ||
      !platform::GifDecoder::DecodeFile(CrossPromoManager::CachePath(item->imageUrl), picture.get(), &error)) {
    rt::LogError("Cross Prom UI Error:" + error);
    Hide();
    return;
  }
  animatedImage->pointFiltering = true;
  animatedImage->Play(std::move(picture));
  // From here on item is moved from, so the log below reads crossItem.
  crossItem = std::move(item);
  node()->SetActive(true);
  AnalyseManager::Instance()->TrackEvent("CrossShowed", false);
  rt::LogInfo("Cross Prom UI Showed:" + OneLine(crossItem->name) + ", Url:" + OneLine(crossItem->imageUrl));
}

void CrossProm::OnAdsClicked() {
  if (!crossItem || !crossItem->loaded) return;
  if (!IsStoreLink(crossItem->url)) {
    rt::LogWarn("Cross Prom: the store address is not a web or store link");
    return;
  }
  rt::SystemInfo::OpenUrl(crossItem->url);
  AnalyseManager::Instance()->TrackEvent("CrossClicked", false);
}

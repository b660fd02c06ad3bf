/*
 * Gathers UI helpers that mostly forward to the runtime, the native bridge or UnitHelper. The
 * clock functions build on one another: wall time is shifted by the zone offset into local time,
 * then counted in milliseconds from startTime. Only the loading view keeps state, a node reference
 * that ShowLoading fills and HideLoading empties.
 */
#include "services/Utils.h"

#include <time.h>

#include "config/ConfigTypes.h"
#include "config/GamePrefix.h"
#include "runtime/Engine.h"
#include "runtime/Hash.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/Storage.h"
#include "runtime/Tween.h"
#include "runtime/UIGraphic.h"
#include "services/AndroidUtils.h"
#include "services/DialogComponent.h"
#include "services/LoadingComponent.h"
#include "services/UnitHelper.h"

namespace {
// Offset of the machine's time zone from UTC at a UTC instant, in seconds.
int64_t ZoneOffsetSeconds(int64_t utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  struct tm local {};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}
}  // namespace

int64_t Utils::GetTotalMillionSeconds(LocalTime time) {
  // Ties go to the even millisecond: 1500 µs gives 2, and 2500 µs gives 2 as well.
  return std::chrono::round<std::chrono::milliseconds>(time - startTime).count();
}

Utils::LocalTime Utils::LocalNow() {
  int64_t utcMillis = rt::Engine::Get().WallMillis();
  // Rounds down before 1970 too: -1 ms divides to 0 and is corrected to second -1.
  int64_t utcSeconds = utcMillis / 1000 - (utcMillis % 1000 < 0 ? 1 : 0);
  // Added to the full milliseconds, so the fraction of a second survives; at UTC+2 this adds
  // 7,200,000.
  int64_t localMillis = utcMillis + ZoneOffsetSeconds(utcSeconds) * 1000;
  return LocalTime(std::chrono::milliseconds(localMillis));
}

int64_t Utils::GetCurrentTime() { return GetTotalMillionSeconds(LocalNow()); }

std::string Utils::GetCommaNum(int64_t num, bool shortStr) { return UnitHelper::GetCommaNum(num, shortStr); }

const rt::Sprite* Utils::GetSpriteFrame(const std::string& atlasName, const std::string& spriteFrameName,
                                        bool ignoreProject) {
  std::string atlas = ignoreProject ? atlasName : GamePath(atlasName);
  return rt::Resources::GetSprite(atlas, spriteFrameName);
}

void Utils::SetSpriteFrame(rt::UIImage* image, const std::string& atlasName, const std::string& spriteFrameName,
                           bool ignoreProject) {
  if (!image) return;
  image->sprite = GetSpriteFrame(atlasName, spriteFrameName, ignoreProject);
}

void Utils::UpdateSkin(rt::UIImage* image, int skinId, ItemType type) {
  if (type == ItemType::EGG_SKIN)
    SetSpriteFrame(image, "SkinsUI", "wolf_skin_" + std::to_string(skinId));
  else if (type == ItemType::SKIN)
    SetSpriteFrame(image, "SkinsUI", "skin_" + std::to_string(skinId));
}

// Zero and negative answers both count as no.
bool Utils::IsNotchScreen() { return AndroidUtils::Instance()->CallStaticReturnInt("isNotchScreen") > 0; }

bool Utils::IsPad() { return AndroidUtils::Instance()->CallStaticReturnInt("isPad") > 0; }

std::string Utils::GetVersion() { return AndroidUtils::Instance()->CallStaticReturnStr("getVersion"); }

std::string Utils::GetDeviceId() {
  std::string id = rt::Storage::GetString(kDeviceIdKey);
  // An empty stored id counts as absent, so an empty native answer is asked for again on the next
  // call.
  if (!id.empty()) return id;
  id = AndroidUtils::Instance()->CallStaticReturnStr("getDeviceId");
  rt::LogInfo("device id:" + id);
  rt::Storage::SetString(kDeviceIdKey, id);
  return id;
}

std::string Utils::MD5Hash(std::string_view text) { return rt::Hash::Md5Hex(text); }

std::string Utils::GetSha1Signature(std::string_view text) { return rt::Hash::Sha1Hex(text); }

void Utils::DoGC(bool clearTween) {
  if (clearTween) rt::Engine::Get().tweens().KillAll();
  // No collector to force here: dropping unused resources is all there is to free.
  rt::Resources::UnloadUnused();
}

void Utils::ShowLoading() {
  if (loading_) return;
  LoadingComponent* loading = LoadingComponent::Create();
  if (!loading) return;
  // Recorded before Popup, so the view already counts as shown while it pops up.
  loading_ = loading->node()->Ref();
  loading->Popup();
}

void Utils::HideLoading() {
  rt::Node* view = loading_.Get();
  // Cleared before Close, so a ShowLoading made during closing would start a new view.
  loading_ = rt::NodeRef();
  if (!view) return;
  if (auto* loading = view->GetComponent<LoadingComponent>()) loading->Close();
}

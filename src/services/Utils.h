#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Node.h"
#include "runtime/PersistentSingleton.h"

namespace rt {
class UIImage;
struct Sprite;
}  // namespace rt
enum class ItemType : int;

// The game's small shared toolbox of the user interface.
class Utils : public PersistentSingleton<Utils> {
 public:
  // A calendar time with no time zone, to the microsecond.
  using LocalTime = std::chrono::local_time<std::chrono::microseconds>;

  // Epoch of the game clock: 1970-01-01 00:00:00, no time zone.
  static constexpr std::chrono::local_days startTime{std::chrono::year{1970} / 1 / 1};

  // Game clock: milliseconds from startTime to `time`, rounded to the nearest (ties to even).
  static int64_t GetTotalMillionSeconds(LocalTime time);
  // The runtime's wall clock as local time (the machine's time zone at that instant).
  static LocalTime LocalNow();
  // GetTotalMillionSeconds(LocalNow()): milliseconds since 1970-01-01 00:00 local time. Every
  // stored time and the ad pacing use it.
  static int64_t GetCurrentTime();

  // Rewards and play counts: "9,999", "12.34M", "12,340K" (UnitHelper::GetCommaNum).
  static std::string GetCommaNum(int64_t num, bool shortStr);

  // Sprite `spriteFrameName` of the atlas at kGamePrefix + atlasName (atlasName alone when
  // ignoreProject); null when missing.
  static const rt::Sprite* GetSpriteFrame(const std::string& atlasName, const std::string& spriteFrameName,
                                          bool ignoreProject = false);
  // Puts that sprite on the image; a missing one leaves the image showing nothing.
  static void SetSpriteFrame(rt::UIImage* image, const std::string& atlasName, const std::string& spriteFrameName,
                             bool ignoreProject = false);
  // Skin picture from "SkinsUI": "skin_<id>" for SKIN, "wolf_skin_<id>" for EGG_SKIN; other
  // families leave the image as it is.
  static void UpdateSkin(rt::UIImage* image, int skinId, ItemType type);

  // Device queries through the native bridge.
  static bool IsNotchScreen();
  static bool IsPad();
  static std::string GetVersion();
  // Asked of the native side once, then kept under kDeviceIdKey in key/value storage.
  static std::string GetDeviceId();
  // The Android platform code the game server's login expects.
  static int GetPlatform() { return 3; }

  // Lower-case hex digests of the UTF-8 bytes.
  static std::string MD5Hash(std::string_view text);
  static std::string GetSha1Signature(std::string_view text);

  // Frees what nothing uses any more; with clearTween also kills every running tween.
  static void DoGC(bool clearTween);

  // Shows the blocking loading view unless one is already shown.
  void ShowLoading();
  // Closes the loading view shown by ShowLoading; nothing when none is shown.
  void HideLoading();

  static constexpr const char* kDeviceIdKey = "deviceId";
  // Top bars on a notched screen sit this much lower.
  static constexpr float kNotchOffset = 40;

 private:
  rt::NodeRef loading_;
};

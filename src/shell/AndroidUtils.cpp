/*
 * Looks up the bridge's Java class at singleton initialisation and keeps it in javaClass.
 */
#include "shell/AndroidUtils.h"

void AndroidUtils::SingletonInit() {
  javaClass = platform::NativeBridge::FindClass(platform::NativeBridge::kHubKitClass);
}

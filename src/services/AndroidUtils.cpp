/*
 * Binds the native class that the forwarding calls go through.
 */
#include "services/AndroidUtils.h"

void AndroidUtils::SingletonInit() {
  javaClass = platform::NativeBridge::FindClass(platform::NativeBridge::kHubKitClass);
}

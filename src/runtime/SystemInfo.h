#pragma once
#include <cstdint>
#include <string>

namespace rt {

// Facts about the device, and handing a link to the system.
class SystemInfo {
 public:
  // Physical memory in MB; 0 when unknown.
  static int64_t TotalMemoryMB();
  // The machine's product name, else "<os> <arch>".
  static std::string DeviceModel();
  // From LC_ALL, LC_MESSAGES or LANG ("en_GB.UTF-8" gives "en" and "GB"); else "en" and "US".
  static std::string Language();
  static std::string Region();
  // True when a network interface other than loopback is up. CORVALE_OFFLINE=1 makes it false.
  static bool IsNetworkReachable();
  // Hands an http, https, mailto or market link to the desktop (xdg-open, no shell). Returns
  // whether the opener was started.
  static bool OpenUrl(const std::string& url);
  // The program OpenUrl starts; tests point it elsewhere. Default "xdg-open".
  static void SetUrlOpener(const std::string& program);
};

}  // namespace rt

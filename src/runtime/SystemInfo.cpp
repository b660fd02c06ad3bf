/*
 * Answers questions about the host from environment variables, sysconf, /proc, /sys and the
 * interface list, and starts an external program to open links. Each query reads its source afresh
 * and caches nothing, so a changed environment shows in the next call. The one value kept between
 * calls is the opener's name, written by SetUrlOpener and copied by OpenUrl. A link must pass the
 * scheme and character checks before any process is started.
 */
#include "runtime/SystemInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "runtime/Log.h"

extern char** environ;

namespace rt {
namespace {

std::string g_urlOpener = "xdg-open";

std::string Trim(std::string text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  // The npos test comes first because substr would throw on it. " a b\n" has begin 1 and end 3,
  // which gives substr(1, 3), "a b".
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

bool AllOf(const std::string& text, int (*pred)(int)) {
  for (char c : text)
    if (!pred(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

// Language and region of the message locale, e.g. "en_GB.UTF-8@euro" -> {"en", "GB"}.
std::pair<std::string, std::string> Locale() {
  std::string value;
  // The first variable that is set and not empty wins; an empty one counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* env = std::getenv(name);
    if (env && *env) {
      value = env;
      break;
    }
  }
  std::string lang = value.substr(0, value.find_first_of("_.@"));
  std::string region;
  // The underscore counts only where it ends the language. "en_GB.UTF-8" has it at 2 and the dot
  // at 5, so the region is 5 - 2 - 1 = 2 characters long; with no dot the count is huge and substr
  // clips it.
  if (size_t underscore = value.find('_'); underscore != std::string::npos && underscore == lang.size())
    region = value.substr(underscore + 1, value.find_first_of(".@", underscore) - underscore - 1);
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "C" and "POSIX" name no language.
  bool langOk = (lang.size() == 2 || lang.size() == 3) && AllOf(lang, std::isalpha);
  // A rejected language drops the region too, so "C_GB" gives "en" and "US".
  if (!langOk) return {"en", "US"};
  bool regionOk =
      (region.size() == 2 && AllOf(region, std::isalpha)) || (region.size() == 3 && AllOf(region, std::isdigit));
  return {lang, regionOk ? region : "US"};
}

bool AllowedScheme(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 16)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* scheme : {"http://", "https://", "mailto:", "market://"})
    if (lower.rfind(scheme, 0) == 0 && url.size() > std::strlen(scheme)) return true;
  return false;
}

bool HasControlOrSpace(const std::string& url) {
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    // The unsigned copy matters: where char is signed, UTF-8 bytes would be negative and count as
    // control characters.
    if (u <= 0x20 || u == 0x7f) return true;
  }
  return false;
}

}  // namespace

int64_t SystemInfo::TotalMemoryMB() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  // Widened before multiplying, so the byte count fits even where long has 32 bits. 2097152 pages
  // of 4096 bytes give 8192.
  if (pages > 0 && pageSize > 0) return static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
  std::ifstream in("/proc/meminfo");
  std::string name;
  int64_t kb = 0;
  while (in >> name >> kb) {
    if (name == "MemTotal:") return kb / 1024;
    in.ignore(256, '\n');
  }
  return 0;
}

std::string SystemInfo::DeviceModel() {
  std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
  std::string product;
  std::getline(in, product);
  product = Trim(product);
  if (!product.empty() && product != "To be filled by O.E.M." && product != "System Product Name") return product;
  utsname names{};
  if (uname(&names) == 0) return std::string(names.sysname) + " " + names.machine;
  return "unknown";
}

std::string SystemInfo::Language() { return Locale().first; }

std::string SystemInfo::Region() { return Locale().second; }

bool SystemInfo::IsNetworkReachable() {
  if (const char* offline = std::getenv("CORVALE_OFFLINE"); offline && std::strcmp(offline, "1") == 0) return false;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* it = list; it && !up; it = it->ifa_next) {
    // An interface without an address has a null ifa_addr, so this test must precede the read of
    // sa_family.
    if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK)) continue;
    int family = it->ifa_addr->sa_family;
    up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  return up;
}

void SystemInfo::SetUrlOpener(const std::string& program) { g_urlOpener = program.empty() ? "xdg-open" : program; }

bool SystemInfo::OpenUrl(const std::string& url) {
  if (!AllowedScheme(url) || HasControlOrSpace(url)) {
    LogWarn("system: refused to open a link that is not http, https, mailto or market");
    return false;
  }
  std::string program = g_urlOpener;
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    LogError("system: cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  // The query and fragment stay out of the log, as they may carry private values.
  LogInfo("system: opening " + url.substr(0, url.find_first_of("?#")));
  // Reap the opener without making the caller wait; the thread touches nothing shared.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace rt

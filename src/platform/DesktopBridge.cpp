/*
 * Answers bridge calls that arrive as a method name and a list of strings. The three CallStatic
 * entry points all go to Dispatch, which finds the name in a table, checks result kind and
 * argument count, and runs the handler. That count check is what allows handlers to index their
 * arguments directly. Handlers write an analytics line, log, read a setting, open a link or show a
 * prompt; the social ones reply through a message to the receiver instead of a return value. The
 * object itself keeps only the vibration record and the cached device id.
 */
#include "platform/DesktopBridge.h"

#include "platform/AnalyticsLog.h"
#include "platform/DesktopReviewPrompt.h"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <utility>

#include "CorvaleVersion.h"
#include "runtime/Engine.h"
#include "runtime/Hash.h"
#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

// Compact output on a single line; bytes that are not valid UTF-8 are replaced instead of making
// dump throw.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  // begin is npos for text that is empty or all whitespace; substr would throw on it, so that case
  // returns an empty string first.
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The characters a URL may carry unescaped. Explicit ranges keep the answer independent of the
// locale, and bytes above 127 never match.
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Works byte by byte, so a UTF-8 "é" becomes %C3%A9 and a space %20. keepAt leaves '@' readable
// for mail addresses.
std::string Encode(const std::string& text, bool keepAt) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // Must be unsigned: with a signed char, a byte above 127 would be negative and c >> 4 would
    // index before the hex table.
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c) || (keepAt && c == '@')) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Mail bodies carry CRLF line breaks; a subject carries none.
std::string MailBody(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '\r' || c == '\n') {
      // Skips the '\n' of a "\r\n" pair so that it counts as one break: "a\r\nb\nc" becomes
      // a%0D%0Ab%0D%0Ac.
      if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      out += "%0D%0A";
    } else {
      out += Encode(std::string(1, c), false);
    }
  }
  return out;
}

// Replaces each break character by one space, so the length stays the same and "\r\n" leaves two
// spaces.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string RandomHexId() {
  std::random_device device;
  std::string id;
  static const char* hex = "0123456789abcdef";
  // Each draw contributes its low four bits as one hex digit: 32 digits, 128 bits.
  for (int i = 0; i < 32; ++i) id += hex[device() & 15];
  return id;
}

// what names the bridge method for the warning. The URL is left out of the log, since a mail link
// holds the whole message.
void Open(const std::string& what, const std::string& url) {
  if (!rt::SystemInfo::OpenUrl(url)) rt::LogWarn("bridge: " + what + ": the link could not be opened");
}

}  // namespace

DesktopBridge::DesktopBridge(std::filesystem::path machineIdFile) : machineIdFile_(std::move(machineIdFile)) {}

void DesktopBridge::CallStatic(const std::string& method, const BridgeArgs& args) {
  Dispatch(Result::None, method, args);
}

int DesktopBridge::CallStaticReturnInt(const std::string& method, const BridgeArgs& args) {
  return Dispatch(Result::Int, method, args).i;
}

std::string DesktopBridge::CallStaticReturnStr(const std::string& method, const BridgeArgs& args) {
  return Dispatch(Result::Str, method, args).s;
}

// Each rejected call gets a default Answer, so the caller receives 0 or an empty string and only
// the log tells this from a real result.
DesktopBridge::Answer DesktopBridge::Dispatch(Result kind, const std::string& method, const BridgeArgs& args) {
  struct Method {
    Result kind;
    size_t argc;
    std::function<Answer(DesktopBridge&, const BridgeArgs&)> run;
  };
  // Wraps a handler without a result so that it fits the table's signature, returning an empty
  // Answer.
  auto none = [](auto fn) {
    return [fn](DesktopBridge& b, const BridgeArgs& a) {
      fn(b, a);
      return Answer{};
    };
  };
  // Built once, on the first call, and shared by all instances. Handlers therefore take the bridge
  // as a parameter; capturing this would tie the table to the first object.
  static const std::map<std::string, Method> methods = {
      {"trackEvent",
       {Result::None, 2, none([](DesktopBridge& b, const BridgeArgs& a) { b.Track("trackEvent", a[0], a[1], true); })}},
      {"trackLogin",
       {Result::None, 0, none([](DesktopBridge& b, const BridgeArgs&) { b.Track("trackLogin", "", "{}", true); })}},
      {"setTrackValue", {Result::None, 2, none([](DesktopBridge& b, const BridgeArgs& a) {
                           // The value is not parsed: "5" is logged as the string "5", while
                           // trackEvent would log the number 5.
                           b.Track("setTrackValue", a[0], a[1], false);
                         })}},
      {"vibrateShort", {Result::None, 0, none([](DesktopBridge& b, const BridgeArgs&) { b.Vibrate("short", 30); })}},
      {"vibrateLong", {Result::None, 0, none([](DesktopBridge& b, const BridgeArgs&) { b.Vibrate("long", 400); })}},
      {"vibrate", {Result::None, 1, none([](DesktopBridge& b, const BridgeArgs& a) { b.Vibrate(a[0], 0); })}},
      {"facebookLogin", {Result::None, 0, none([](DesktopBridge& b, const BridgeArgs&) { b.FacebookLogin(); })}},
      {"facebookShare", {Result::None, 3, none([](DesktopBridge& b, const BridgeArgs& a) { b.FacebookShare(a); })}},
      {"launchAppReview", {Result::None, 0, none([](DesktopBridge& b, const BridgeArgs&) { b.LaunchAppReview(); })}},
      {"sendEmail", {Result::None, 3, none([](DesktopBridge& b, const BridgeArgs& a) { b.SendEmail(a); })}},
      {"openApplicationMarket",
       {Result::None, 1, none([](DesktopBridge& b, const BridgeArgs& a) { b.OpenMarket(a[0]); })}},
      {"systemShare", {Result::None, 2, none([](DesktopBridge& b, const BridgeArgs& a) { b.SystemShare(a); })}},
      {"isNotchScreen",
       {Result::Int, 0,
        [](DesktopBridge&, const BridgeArgs&) {
          // An unset, zero or negative setting gives 0, and any positive one gives exactly 1.
          return Answer{rt::Storage::GetInt(kNotchKey, 0) > 0 ? 1 : 0, ""};
        }}},
      {"isPad",
       {Result::Int, 0,
        [](DesktopBridge&, const BridgeArgs&) {
          return Answer{rt::Storage::GetInt(kPadKey, 0) > 0 ? 1 : 0, ""};
        }}},
      {"getVersion",
       {Result::Str, 0,
        [](DesktopBridge&, const BridgeArgs&) {
          return Answer{0, CORVALE_VERSION};
        }}},
      {"getDeviceId",
       {Result::Str, 0,
        [](DesktopBridge& b, const BridgeArgs&) {
          return Answer{0, b.DeviceId()};
        }}},
      {"checkGDPR", {Result::None, 0, none([](DesktopBridge&, const BridgeArgs&) {
                       rt::LogInfo("bridge: checkGDPR: no consent form is needed on the desktop");
                     })}},
  };

  auto it = methods.find(method);
  if (it == methods.end()) {
    rt::LogWarn("bridge: unknown method " + method);
    return {};
  }
  const Method& m = it->second;
  if (m.kind != kind) {
    // Indexed by the Result value, so the order must follow the enum: None, Int, Str.
    static const char* kinds[] = {"nothing", "an int", "a string"};
    rt::LogWarn("bridge: " + method + " returns " + kinds[static_cast<int>(m.kind)] + ", not " +
                kinds[static_cast<int>(kind)]);
    return {};
  }
  if (args.size() != m.argc) {
    rt::LogWarn("bridge: " + method + " takes " + std::to_string(m.argc) + " arguments, not " +
                std::to_string(args.size()));
    return {};
  }
  return m.run(*this, args);
}

// With parse on, params that are valid JSON are embedded as structure, so {"a":1} becomes an
// object in the line and not a quoted string.
void DesktopBridge::Track(const std::string& method, const std::string& event, const std::string& params, bool parse) {
  Json line;
  line["t"] = rt::Engine::Get().WallMillis();
  line["method"] = method;
  line["event"] = event;
  // Parameters that are no JSON are kept as their text.
  std::optional<Json> parsed = parse ? rt::TryParseJson(params) : std::nullopt;
  line["params"] = parsed ? *parsed : Json(params);
  AnalyticsLog::Append(Dump(line));
}

// Zero millis marks a named pattern with no known length. That name comes from the caller, so
// OneLine keeps it from breaking the log line.
void DesktopBridge::Vibrate(const std::string& kind, int millis) {
  ++vibrations_;
  lastVibration_ = kind;
  if (millis > 0) {
    rt::LogInfo("vibration: " + kind + " (" + std::to_string(millis) + " ms)");
  } else {
    rt::LogInfo("vibration: pattern " + OneLine(kind));
  }
}

namespace {

// The development test account, when the setting holds one with a user id and a token.
std::optional<Json> TestAccount() {
  std::string setting = rt::Storage::GetString(DesktopBridge::kTestAccountKey);
  if (setting.empty()) return std::nullopt;
  // Text that does not parse becomes a null value, which the is_object test below rejects.
  Json account = rt::TryParseJson(setting).value_or(Json());
  auto usable = [&](const char* field) {
    // contains must come first: operator[] on this non-const object would insert a null for a
    // missing field.
    return account.contains(field) && account[field].is_string() && !account[field].get<std::string>().empty();
  };
  if (!account.is_object() || !usable("userId") || !usable("token")) {
    // The setting holds a token: its text stays out of the log.
    rt::LogWarn(std::string("bridge: ") + DesktopBridge::kTestAccountKey +
                " is not a test account with userId and token");
    return std::nullopt;
  }
  return account;
}

// A missing or non-string field gives "", so the optional email and name need no check by the
// caller. Looking up a missing key in a const object is not allowed, hence the contains test.
std::string Text(const Json& object, const char* field) {
  return object.contains(field) && object[field].is_string() ? object[field].get<std::string>() : "";
}

}  // namespace

void DesktopBridge::FacebookLogin() {
  // The refusal is the default and a test account replaces it whole. Both forms carry the same six
  // keys, so the receiver can read them in either case.
  Json answer{{"success", false}, {"errorMsg", kNoSocialNetwork}, {"id", ""}, {"token", ""}, {"email", ""},
              {"name", ""}};
  if (auto account = TestAccount()) {
    answer = Json{{"success", true},
                  {"errorMsg", ""},
                  {"id", Text(*account, "userId")},
                  {"token", Text(*account, "token")},
                  {"email", Text(*account, "email")},
                  {"name", Text(*account, "name")}};
    rt::LogInfo("bridge: facebookLogin answered with the test account");
  }
  NativeBridge::AttachToFrameLoop();
  NativeBridge::SendMessageToReceiver(NativeBridge::kReceiver, "onFacebookLoginResponse", Dump(answer));
}

void DesktopBridge::FacebookShare(const BridgeArgs& /*args*/) {
  Json answer{{"success", false}, {"message", kNoSocialNetwork}};
  // Only the presence of a usable account matters here; nothing from it, nor from the share
  // arguments, goes into the reply.
  if (TestAccount()) {
    answer = Json{{"success", true}, {"message", ""}};
    rt::LogInfo("bridge: facebookShare answered for the test account");
  }
  NativeBridge::AttachToFrameLoop();
  NativeBridge::SendMessageToReceiver(NativeBridge::kReceiver, "onFacebookShareResponse", Dump(answer));
}

std::string DesktopBridge::PercentEncode(const std::string& text) { return Encode(text, false); }

std::string DesktopBridge::MailtoUrl(const std::string& address, const std::string& subject, const std::string& body) {
  std::string url = "mailto:" + Encode(address, true);
  char sep = '?';
  if (!subject.empty()) {
    url += sep + std::string("subject=") + PercentEncode(OneLine(subject));
    sep = '&';
  }
  if (!body.empty()) url += sep + std::string("body=") + MailBody(body);
  return url;
}

// What passes the check is letters, digits, '.' and '_', none of which needs escaping, so the name
// is appended as it is. "a&b" gives "" and cannot add a query parameter.
std::string DesktopBridge::StorePageUrl(const std::string& packageName) {
  if (packageName.empty()) return "";
  for (char c : packageName)
    if (!(Unreserved(static_cast<unsigned char>(c)) && c != '-' && c != '~')) return "";
  return "https://play.google.com/store/apps/details?id=" + packageName;
}

void DesktopBridge::SendEmail(const BridgeArgs& args) {
  if (args[0].empty()) {
    rt::LogWarn("bridge: sendEmail without an address");
    return;
  }
  // The arguments are address, subject and body, in that order; the last two may be empty.
  Open("sendEmail", MailtoUrl(args[0], args[1], args[2]));
}

// Show receives the link opening as a callback. It captures nothing, so it does not depend on this
// bridge still existing when it runs.
void DesktopBridge::LaunchAppReview() {
  // As the phone's review sheet, an in-game prompt; the browser opens only for a tap on Rate.
  DesktopReviewPrompt::Show(kAppName, [] { Open("launchAppReview", StorePageUrl(kAppPackage)); });
}

void DesktopBridge::OpenMarket(const std::string& packageName) {
  std::string url = StorePageUrl(packageName);
  if (url.empty()) {
    rt::LogWarn("bridge: openApplicationMarket: not a package name");
    return;
  }
  Open("openApplicationMarket", url);
}

void DesktopBridge::SystemShare(const BridgeArgs& args) {
  // The desktop's share sheet is the mail composer with the message and no recipient yet; a link
  // cannot carry the file, so it stays where it is.
  if (args[1].empty()) {
    rt::LogWarn("bridge: systemShare without a message");
    return;
  }
  // args[0] is the file path and args[1] the message. Only the file name is logged, not its
  // folders.
  if (!args[0].empty())
    rt::LogInfo("bridge: systemShare: " + std::filesystem::path(args[0]).filename().string() +
                " is not attached to the mail");
  Open("systemShare", MailtoUrl("", "", args[1]));
}

// Sources are tried in order: the machine id file, the id kept in storage, then a new random one.
// The SHA-1 hex of the result is cached, so later changes to the file or storage go unnoticed by
// this object. Changing the suffix or the trimming would change the id reported for existing
// machines.
std::string DesktopBridge::DeviceId() {
  if (!deviceId_.empty()) return deviceId_;
  std::string machineId;
  {
    std::ifstream in(machineIdFile_);
    // If the file cannot be opened, getline leaves the string empty and the storage fallback below
    // takes over.
    std::getline(in, machineId);
  }
  machineId = Trim(machineId);
  if (machineId.empty()) {
    machineId = rt::Storage::GetString(kMachineIdKey);
    if (machineId.empty()) {
      machineId = RandomHexId();
      // Stored before use so that the next lookup finds the same id instead of drawing another.
      rt::Storage::SetString(kMachineIdKey, machineId);
    }
  }
  // Keyed to this app, so the machine's own id never leaves it.
  deviceId_ = rt::Hash::Sha1Hex(machineId + ":corvale");
  return deviceId_;
}

}  // namespace platform

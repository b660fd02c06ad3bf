/*
 * Turns text messages from the platform side into typed calls. OnNativeMessage finds the handler
 * by method name, the handler parses the JSON text into a response, and a static hook receives it.
 * Create and Awake together keep a single receiver alive, with _inited shared by all instances and
 * adopted_ marking the one that claimed it.
 */
#include "services/NativeCallBack.h"

#include <map>
#include <nlohmann/json.hpp>

#include "runtime/Engine.h"
#include "runtime/Json.h"
#include "runtime/Log.h"

namespace {

using Json = nlohmann::json;

// Copies a field when present; false when it has another type.
bool Read(const Json& object, const char* field, std::string& out) {
  auto it = object.find(field);
  // A missing field and a JSON null both count as success and leave out at its default, so the
  // native side may omit what it does not know.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool Read(const Json& object, const char* field, bool& out) {
  auto it = object.find(field);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

// Arrays, strings and numbers are valid JSON too, so the type is checked here before the callers
// look up fields by name.
std::optional<Json> Object(const std::string& text) {
  std::optional<Json> json = rt::ParseJson(text, "NativeCallBack");
  if (!json || !json->is_object()) return std::nullopt;
  return json;
}

}  // namespace

NativeCallBack* NativeCallBack::Create() {
  rt::Engine& world = rt::Engine::Get();
  platform::NativeBridge::AttachToFrameLoop();
  // Messages are addressed by node name, so an existing receiver is reused. If the node exists
  // without this component, a new node is created below.
  if (rt::Node* existing = world.Find(platform::NativeBridge::kReceiver))
    if (auto* receiver = existing->GetComponent<NativeCallBack>()) return receiver;
  rt::Node* node = world.CreateNode(platform::NativeBridge::kReceiver);
  return node->AddComponent<NativeCallBack>();
}

void NativeCallBack::Awake() {
  // A second instance removes its own node and returns before setting adopted_, leaving the first
  // one in charge.
  if (_inited) {
    rt::Engine::Get().Destroy(node());
    return;
  }
  _inited = true;
  adopted_ = true;
  rt::Engine::Get().DontDestroyOnLoad(node());
}

void NativeCallBack::OnDestroy() {
  // Only the instance that claimed the flag may clear it. Otherwise the end of a rejected
  // duplicate would mark the living receiver as gone.
  if (adopted_) _inited = false;
}

std::optional<FBLoginResponse> NativeCallBack::ParseLoginResponse(const std::string& text) {
  auto json = Object(text);
  if (!json) return std::nullopt;
  FBLoginResponse r;
  // One field of the wrong type rejects the whole response, so a hook never receives a half-read
  // login.
  if (!Read(*json, "success", r.success) || !Read(*json, "errorMsg", r.errorMsg) || !Read(*json, "id", r.id) ||
      !Read(*json, "token", r.token) || !Read(*json, "email", r.email) || !Read(*json, "name", r.name))
    return std::nullopt;
  return r;
}

std::optional<FBShareResponse> NativeCallBack::ParseShareResponse(const std::string& text) {
  auto json = Object(text);
  if (!json) return std::nullopt;
  FBShareResponse r;
  if (!Read(*json, "success", r.success) || !Read(*json, "message", r.message)) return std::nullopt;
  return r;
}

void NativeCallBack::OnNativeMessage(const std::string& method, const std::string& text) {
  using Handler = void (*)(const std::string& method, const std::string& text);
  // Built once, on the first message. The lambdas capture nothing, which lets them convert to
  // plain function pointers; they reach the hooks because those are static. Names with an empty
  // body are known messages that need no action and so cause no warning.
  static const std::map<std::string, Handler> table = {
      {"onFacebookLoginResponse",
       [](const std::string& method, const std::string& text) {
         auto response = ParseLoginResponse(text);
         // The text carries a token: it stays out of the log.
         if (!response) return rt::LogWarn("NativeCallBack: cannot read " + method);
         if (!onLogin) return rt::LogInfo("NativeCallBack: " + method + " with no one waiting");
         onLogin(*response);
       }},
      {"onFacebookShareResponse",
       [](const std::string& method, const std::string& text) {
         auto response = ParseShareResponse(text);
         if (!response) return rt::LogWarn("NativeCallBack: cannot read " + method);
         if (!onShare) return rt::LogInfo("NativeCallBack: " + method + " with no one waiting");
         onShare(*response);
       }},
      {"onVideoAdFinished",
       [](const std::string&, const std::string&) { rt::LogInfo("NativeCallBack onVideoAdFinished"); }},
      {"onShowVideoAdBegin",
       [](const std::string&, const std::string&) { rt::LogInfo("NativeCallBack onShowVideoAdBegin"); }},
      {"onInterstitialAdFinished", [](const std::string&, const std::string&) {}},
      {"onShowVideoAdEnd", [](const std::string&, const std::string&) {}},
      {"onShowInterstitialAdStart", [](const std::string&, const std::string&) {}},
      {"onRemoteConfigReceived", [](const std::string&, const std::string&) {}},
  };
  auto it = table.find(method);
  if (it == table.end()) {
    rt::LogWarn("NativeCallBack: unknown message " + method);
    return;
  }
  it->second(method, text);
}

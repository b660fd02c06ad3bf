// What comes back from outside: the game server's replies (and the levels in a list, read as the
// game reads them), the cross-promotion file as downloaded, its cached form in storage, the remote
// configuration, and the native side's answers (login, share).
#include <cstdlib>
#include <fstream>

#include "FuzzWorld.h"
#include "flow/HttpRecords.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "runtime/Engine.h"
#include "services/CrossPromoManager.h"
#include "services/NativeCallBack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = (fuzz::OpenWorld(), true);
  (void)opened;
  const std::string text = fuzz::Text(data, size);
  std::string error;
  ParseBaseResult(text, &error);
  ParseLoginResult(text, &error);
  if (auto list = ParseFetchLevelsResult(text, &error))
    for (const ServerLevelConfig& level : list->data) {
      level.CreateLevelConfig();
      level.Hints();
    }
  CrossServerCfg server;
  if (CrossServerCfg::Parse(text, &server)) {
    // The cache the game keeps from a reply always reads back.
    CrossLocalCfg local;
    local.open = server.open;
    local.level = server.level;
    local.urls = server.urls;
    for (const CrossItem& app : server.apps) local.items.push_back({false, app.google, app.imageUrl, app.name});
    CrossLocalCfg again;
    if (!CrossLocalCfg::Parse(local.ToJson(), &again)) abort();
  }
  CrossLocalCfg cached;
  CrossLocalCfg::Parse(text, &cached);

  {
    std::ofstream out(platform::DesktopAnalyticsSdk::RemoteConfigFile(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  platform::DesktopAnalyticsSdk::RefreshRemoteConfigs();
  platform::DesktopAnalyticsSdk::GetRemoteConfigsValueAsString("ads");
  rt::Engine::Get().Step(0);  // the update notice

  NativeCallBack::ParseLoginResponse(text);
  NativeCallBack::ParseShareResponse(text);
  return 0;
}

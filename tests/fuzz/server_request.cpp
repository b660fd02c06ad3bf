// The game server's request bodies: the first line is the path, the rest the body. A session is
// opened once; "@token@" in a body stands for its token, and every request is signed with its
// secret, so the signed paths get past the signature to their bodies. The body is also checked
// as an uploaded level's content.
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "Crypto.h"
#include "FuzzWorld.h"
#include "GameApi.h"
#include "JsonFields.h"
#include "SqliteLevelStore.h"

namespace {

struct Server {
  std::filesystem::path dir;
  std::unique_ptr<server::SqliteLevelStore> store;
  std::unique_ptr<server::LevelCheck> check;
  std::unique_ptr<server::GameApi> api;
  std::string token, secret;
};

constexpr const char* kAppSecret = "fuzz-secret";

Server& Open() {
  static Server s;
  if (s.api) return s;
  const bool shm = std::filesystem::is_directory("/dev/shm");
  std::string pattern = ((shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
                         "corvale-fuzz-server-XXXXXX")
                            .string();
  if (!mkdtemp(pattern.data())) abort();
  s.dir = pattern;
  atexit([] {
    s.api.reset();
    s.store.reset();
    std::error_code ec;
    std::filesystem::remove_all(s.dir, ec);
  });
  s.store = std::make_unique<server::SqliteLevelStore>((s.dir / "server.sqlite").string());
  s.check = std::make_unique<server::LevelCheck>(server::LoadElements(CORVALE_ASSETS_DIR));
  s.api = std::make_unique<server::GameApi>(*s.store, *s.check,
                                            server::ApiSettings{kAppSecret, {}, (s.dir / "saved").string(), 1 << 30});
  const std::string device = "fuzz-device";
  nlohmann::ordered_json login = {
      {"facebookToken", ""}, {"deviceId", device}, {"platform", 3}, {"checksum", server::Sha1Hex(device + kAppSecret)}};
  server::ApiReply reply = s.api->Handle({"/session/login", login.dump(), "", "127.0.0.1", std::nullopt});
  auto data = server::ParseJson(reply.body);
  if (!data || !data->contains("data")) abort();
  s.token = (*data)["data"].value("token", "");
  s.secret = (*data)["data"].value("secret", "");
  if (s.token.empty() || s.secret.empty()) abort();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Server& s = Open();
  std::string text = fuzz::Text(data, size);
  const size_t cut = text.find('\n');
  const std::string path = text.substr(0, cut);
  std::string body = cut == std::string::npos ? "" : text.substr(cut + 1);
  for (size_t at = body.find("@token@"); at != std::string::npos; at = body.find("@token@", at + s.token.size()))
    body.replace(at, 7, s.token);
  // The level-saving service takes its table as the form field "content".
  const bool form = path == "/save_supply_area";
  s.api->Handle({path, body, server::Sha1Hex(body + s.secret), "127.0.0.1",
                 form ? std::optional<std::string>(body) : std::nullopt});
  s.check->Check(body);
  if (form) {
    std::error_code ec;
    std::filesystem::remove_all(s.dir / "saved", ec);
  }
  return 0;
}

/*
 * Finds assets on disk and hands them out as text, as sprite descriptions grouped into atlases, or
 * as nodes built by registered templates. For pictures only the size and the metadata are read
 * here; no pixels are decoded. An atlas is read from its directory at the first request and then
 * served from a process-wide map, so the sprite pointers given out point into that shared state.
 * ClearAtlases ends their life, while templates stay registered. The maps are used without a lock.
 */
#include "runtime/Resources.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/Engine.h"
#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace rt {
namespace fs = std::filesystem;
namespace {
StringMap<std::unique_ptr<Atlas>>& Atlases() {
  static StringMap<std::unique_ptr<Atlas>> m;
  return m;
}
// Being a local static, the map is built at first use, so a template can be registered even from
// another file's static initialiser, whatever the order.
StringMap<TemplateBuilder>& Templates() {
  static StringMap<TemplateBuilder> m;
  return m;
}
std::set<std::string>& Missing() {
  static std::set<std::string> s;
  return s;
}
std::optional<std::string> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// Takes the size from the first 24 bytes: width at offset 16, height at 20, high byte first, so 00
// 00 01 40 gives 320. A shorter file gives a default Vec2.
Vec2 PngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), 24)) return {};
  auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
  return {static_cast<float>(be(16)), static_cast<float>(be(20))};
}
}  // namespace

Vec2 SvgNativeSize(const std::string& text) {
  size_t start = text.find("<svg");
  if (start == std::string::npos) return {};
  size_t end = text.find('>', start);
  std::string_view tag(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
  auto attr = [&](std::string_view name) -> float {
    // Goes on past partial matches: in stroke-width="2" the name follows a '-', not white space,
    // so the search moves to the next "width".
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
      // A whole attribute name: preceded by white space, followed by '='.
      if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
      size_t i = at + name.size();
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i >= tag.size() || tag[i] != '=') continue;
      ++i;
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
      // strtof stops at the first character that is not part of the number, so "64px" gives 64.
      // The copy supplies the terminating zero that a string_view lacks.
      return std::strtof(std::string(tag.substr(i + 1, 32)).c_str(), nullptr);
    }
    return 0;
  };
  return {attr("width"), attr("height")};
}

std::string Resources::FilePath(const std::string& path) { return (fs::path(Paths::AssetsDir()) / path).string(); }

std::optional<std::string> Resources::LoadText(const std::string& path) {
  fs::path base = fs::path(Paths::AssetsDir()) / path;
  // The path as given wins, then .json, then .txt. The ending is appended, not swapped: "a.b" is
  // tried as "a.b.json".
  for (const char* ext : {"", ".json", ".txt"}) {
    fs::path p = base;
    p += ext;
    std::error_code ec;
    if (fs::is_regular_file(p, ec))
      if (auto s = ReadFile(p)) return s;
  }
  return std::nullopt;
}

const Sprite* Atlas::Get(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

// The result is never null: a missing directory is stored as an empty atlas, so its error is
// logged once and later calls find the empty one.
const Atlas* Resources::LoadAtlas(const std::string& path) {
  auto& atlases = Atlases();
  if (auto it = atlases.find(path); it != atlases.end()) return it->second.get();
  auto atlas = std::make_unique<Atlas>();
  atlas->path = path;
  fs::path dir = fs::path(Paths::AssetsDir()) / path;
  float ppu = 100;
  std::map<std::string, std::vector<float>> borders;
  if (auto meta = ReadFile(dir / "_atlas.json")) {
    std::optional<nlohmann::json> j = ParseJson(*meta, "atlas " + path + ": _atlas.json");
    if (j && j->is_object()) {
      ppu = JsonValue(*j, "pixelsPerUnit", 100.0f);
      // The negated test also catches NaN, which `ppu <= 0` would let through.
      if (!(ppu > 0)) ppu = 100;
      if (auto b = j->find("borders"); b != j->end() && b->is_object())
        for (auto& [k, v] : b->items()) {
          std::vector<float> sides;
          if (v.is_array() && v.size() == 4)
            for (const auto& side : v)
              if (auto f = JsonAs<float>(side)) sides.push_back(*f);
          // A side that does not convert is left out above, so the count drops below four and the
          // whole entry is refused instead of its sides shifting.
          if (sides.size() == 4) {
            borders[k] = std::move(sides);
          } else {
            LogWarn("atlas " + path + ": _atlas.json: borders." + k + " is not four numbers; ignored");
          }
        }
    } else {
      LogWarn("atlas " + path + ": _atlas.json is not a JSON object; using defaults");
    }
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    LogError("atlas " + path + " not found at " + dir.string());
  } else {
    for (auto& entry : fs::directory_iterator(dir, ec)) {
      auto ext = entry.path().extension().string();
      if (ext != ".svg" && ext != ".png") continue;
      Sprite s;
      s.name = entry.path().stem().string();
      s.file = entry.path().string();
      s.atlas = path;
      s.pixelsPerUnit = ppu;
      s.svg = ext == ".svg";
      if (s.svg) {
        auto text = ReadFile(entry.path());
        s.size = text ? SvgNativeSize(*text) : Vec2{};
      } else {
        s.size = PngSize(entry.path());
      }
      if (s.size.x <= 0 || s.size.y <= 0) {
        LogWarn("atlas " + path + ": " + s.name + " has no usable size; skipped");
        continue;
      }
      // Borders are looked up by the file name without its ending: the key "panel" serves
      // panel.png or panel.svg.
      if (auto b = borders.find(s.name); b != borders.end())
        for (int i = 0; i < 4; ++i) s.border[i] = b->second[i];
      atlas->sprites_[s.name] = s;
    }
  }
  const Atlas* raw = atlas.get();
  // Only the owning pointer moves, so `raw` stays good, also when the map grows later.
  atlases[path] = std::move(atlas);
  return raw;
}

const Sprite* Resources::GetSprite(const std::string& atlasPath, const std::string& name) {
  const Atlas* a = LoadAtlas(atlasPath);
  if (const Sprite* s = a ? a->Get(name) : nullptr) return s;
  std::string key = atlasPath + "/" + name;
  // insert reports true only for a new key, so a sprite asked for repeatedly is warned about once
  // until ClearAtlases.
  if (Missing().insert(key).second) LogWarn("sprite " + key + " not found");
  return nullptr;
}

// Registering a path again replaces its earlier builder.
void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
  Templates()[path] = std::move(builder);
}

bool Resources::HasTemplate(const std::string& path) { return Templates().count(path) > 0; }

Node* Resources::Instantiate(const std::string& path, Node* parent) {
  auto it = Templates().find(path);
  if (it == Templates().end()) {
    LogError("no view template at " + path);
    return nullptr;
  }
  return it->second(parent);
}

void Resources::UnloadUnused() {
  // Pictures are rasterised per renderer and cached there; nothing else holds memory here.
}

// Destroys the atlases with their sprites, so pointers from LoadAtlas and GetSprite must not be
// used afterwards. The next request reads the directory again, and missing sprites are warned
// about anew.
void Resources::ClearAtlases() {
  Atlases().clear();
  Missing().clear();
}

}  // namespace rt

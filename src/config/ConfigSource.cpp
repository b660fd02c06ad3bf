/*
 * Builds the readers behind ConfigSource: each factory pairs a place name for messages with a
 * closure that finds a table's text. Resources is Folder on a path below the assets directory, so
 * both end in ReadFrom.
 */
#include "config/ConfigSource.h"

#include <fstream>
#include <sstream>

#include "runtime/Paths.h"

namespace {
std::optional<ConfigText> ReadFrom(const std::filesystem::path& dir, const std::string& path) {
  // The bare name wins over .json and .txt; a candidate that is no regular file or cannot be
  // opened gives way to the next.
  for (const char* ext : {"", ".json", ".txt"}) {
    std::filesystem::path p = dir / path;
    // Appends to the whole name, so "a.b" becomes "a.b.json" and keeps its ".b".
    p += ext;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ConfigText{p.string(), ss.str()};
  }
  return std::nullopt;
}
}  // namespace

ConfigSource ConfigSource::Resources(std::string prefix) { return Folder(rt::Paths::AssetsDir() / prefix); }

ConfigSource ConfigSource::Folder(std::filesystem::path dir) {
  return {dir.string(), [dir](const std::string& path) { return ReadFrom(dir, path); }};
}

ConfigSource ConfigSource::Memory(std::map<std::string, std::string> texts) {
  return {"the texts in memory", [texts = std::move(texts)](const std::string& path) -> std::optional<ConfigText> {
            auto it = texts.find(path);
            if (it == texts.end()) return std::nullopt;
            return ConfigText{path, it->second};
          }};
}

/*
 * Looks up texts by key in tables read from JSON files, with English as the second choice and the
 * key itself as the last. A load fills the one State g, which the lookups read; a lookup made
 * before any load triggers one for the device language. FormatArgs gets its text through Get, so
 * the same fallbacks and warnings apply. g has no lock, so loads and lookups must stay on one
 * thread.
 */
#include "runtime/Localization.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/SystemInfo.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

using Table = std::unordered_map<std::string, std::string>;

struct State {
  bool loaded = false;
  std::string language = "en";
  Table texts;
  Table english;  // for keys the language lacks; empty when the language is English
  std::unordered_set<std::string> reported;
};
State g;

// The code becomes part of a file name, so letters, digits, '_' and '-' are let through but '/'
// and '.' are not; "../x" cannot lead out of the folder.
bool IsLanguageCode(const std::string& lang) {
  if (lang.empty() || lang.size() > 16) return false;
  for (char c : lang)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// Reads <folder>/<lang>.json; false when missing or unreadable (logged, except a missing file).
bool ReadTable(const fs::path& folder, const std::string& lang, Table* table) {
  if (!IsLanguageCode(lang)) return false;
  fs::path file = folder / (lang + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<nlohmann::json> doc = ParseJson(text, "localization: " + file.string());
  if (!doc) return false;
  if (!doc->is_object()) {
    LogError("localization: " + file.string() + " is not a JSON object; ignoring it");
    return false;
  }
  // Cleared only once the document has parsed as an object, so a failed read leaves the table as
  // it was.
  table->clear();
  size_t skipped = 0;
  for (const auto& [key, value] : doc->items()) {
    if (value.is_string()) {
      (*table)[key] = value.get<std::string>();
    } else {
      ++skipped;
    }
  }
  if (skipped) LogWarn("localization: " + file.string() + ": skipped " + std::to_string(skipped) + " non-text values");
  return true;
}

// The names to try, most specific first: "zh-Hant" gives zh-Hant and zh, "en" gives just en, and
// "_x" gives just itself because its cut is at 0.
std::vector<std::string> Candidates(const std::string& lang) {
  std::vector<std::string> out;
  if (!lang.empty()) out.push_back(lang);
  size_t cut = lang.find_first_of("_-");
  if (cut != std::string::npos && cut > 0) out.push_back(lang.substr(0, cut));
  return out;
}

}  // namespace

bool Localization::Load(const std::string& lang) { return LoadFrom(Paths::Resource("Corvale/Localization"), lang); }

bool Localization::LoadFrom(const fs::path& folder, const std::string& lang) {
  g = State();
  // Set before reading, so that a load that finds nothing is not tried again by each later Get.
  g.loaded = true;
  bool found = false;
  bool loadedAny = false;
  for (const std::string& candidate : Candidates(lang)) {
    if (ReadTable(folder, candidate, &g.texts)) {
      g.language = candidate;
      found = candidate == lang;
      loadedAny = true;
      break;
    }
  }
  // g.language is still "en" from the reset here, so it needs no assignment.
  if (!loadedAny) loadedAny = ReadTable(folder, "en", &g.texts);
  if (!loadedAny) {
    LogError("localization: no texts for '" + lang + "' nor English in " + folder.string() + "; showing keys");
    return false;
  }
  if (g.language != lang) LogWarn("localization: no texts for '" + lang + "'; using '" + g.language + "'");
  if (g.language != "en" && !ReadTable(folder, "en", &g.english))
    LogWarn("localization: no English texts in " + folder.string() + " to fall back on");
  LogInfo("localization: loaded '" + g.language + "' (" + std::to_string(g.texts.size()) + " texts)");
  return found;
}

std::string Localization::CurrentLanguage() {
  if (!g.loaded) Load(SystemInfo::Language());
  return g.language;
}

std::string Localization::Get(const std::string& key) {
  if (!g.loaded) Load(SystemInfo::Language());
  if (auto it = g.texts.find(key); it != g.texts.end()) return it->second;
  auto it = g.english.find(key);
  if (g.reported.insert(key).second)
    LogWarn("localization: '" + g.language + "' has no text for '" + key + "'" +
            (it != g.english.end() ? "; using English" : ""));
  return it != g.english.end() ? it->second : key;
}

std::string Localization::FormatArgs(const std::string& key, const std::vector<std::string>& args) {
  std::string text = Get(key);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      // Takes at most three digits, which keeps std::stoul in range: "{12}" gives index 12, while
      // "{1000}" stops before its last 0, finds no '}' there and is copied as it stands.
      size_t end = i + 1;
      while (end < text.size() && end - i <= 3 && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      if (end > i + 1 && end < text.size() && text[end] == '}') {
        size_t index = std::stoul(text.substr(i + 1, end - i - 1));
        if (index < args.size()) {
          out += args[index];
          i = end + 1;
          continue;
        }
      }
    }
    // Moves on by one character, so in "{{0}" the first brace is copied and {0} is still replaced.
    // Arguments went straight to out and are not scanned for placeholders.
    out += text[i++];
  }
  return out;
}

}  // namespace rt

#pragma once
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

// Texts by key for one language, from Corvale/Localization/<lang>.json (a flat JSON object).
// Main thread only.
class Localization {
 public:
  // Loads <lang>.json from the resources; "pt_BR" tries pt_BR, then pt, then en. Returns false
  // when the language itself was not found (a fallback was loaded instead, and logged).
  static bool Load(const std::string& lang);
  // The same from another folder (tools and tests).
  static bool LoadFrom(const std::filesystem::path& folder, const std::string& lang);
  // The language that was loaded; before any Load, the device language is loaded on first use.
  static std::string CurrentLanguage();
  // The text, else the English text, else the key itself (a missing key logs once).
  static std::string Get(const std::string& key);
  // Get(key) with {0}, {1}, ... replaced by the arguments; placeholders without an argument stay.
  template <typename... Args>
  static std::string Format(const std::string& key, const Args&... args) {
    return FormatArgs(key, {ToArg(args)...});
  }
  static std::string FormatArgs(const std::string& key, const std::vector<std::string>& args);

 private:
  static std::string ToArg(std::string_view text) { return std::string(text); }
  static std::string ToArg(const char* text) { return text ? text : ""; }
  static std::string ToArg(const std::string& text) { return text; }
  template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
  static std::string ToArg(T value) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) {
      return std::to_string(value);
    } else {
      std::ostringstream out;
      out.imbue(std::locale::classic());
      out << value;
      return out.str();
    }
  }
};

}  // namespace rt

/*
 * Turns untrusted JSON into typed optionals: the field readers test for an object before looking
 * up the key, and integers share one range check.
 */
#include "JsonFields.h"

namespace server {

std::optional<int64_t> IntValue(const nlohmann::json& v, int64_t min, int64_t max) {
  // The library keeps parsed non-negative integers as unsigned, so this case comes first; a float
  // such as 2.0 matches neither case and gives none.
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    // The first test must precede the cast: 9223372036854775808 would turn negative as int64_t and
    // slip under max.
    if (n > static_cast<uint64_t>(INT64_MAX) || static_cast<int64_t>(n) > max) return std::nullopt;
    return static_cast<int64_t>(n) < min ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(n));
  }
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max) return std::nullopt;
    return n;
  }
  return std::nullopt;
}

std::optional<int64_t> IntField(const nlohmann::json& obj, const char* key, int64_t min, int64_t max) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  return it == obj.end() ? std::nullopt : IntValue(*it, min, max);
}

std::optional<bool> BoolField(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::string> TextField(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<nlohmann::json> ParseJson(const std::string& text) {
  try {
    // With exceptions off, a syntax error comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace server

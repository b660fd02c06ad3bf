#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace server {

// Strict readers of one field of a JSON object: none when the key is missing or holds another
// type, or an integer outside the range asked for. They never throw.
std::optional<int64_t> IntField(const nlohmann::json& obj, const char* key, int64_t min = INT32_MIN,
                                int64_t max = INT32_MAX);
std::optional<bool> BoolField(const nlohmann::json& obj, const char* key);
std::optional<std::string> TextField(const nlohmann::json& obj, const char* key);
// A whole integer value in range; none for any other value.
std::optional<int64_t> IntValue(const nlohmann::json& v, int64_t min = INT32_MIN, int64_t max = INT32_MAX);
// Parses text without throwing; none unless it is well-formed JSON.
std::optional<nlohmann::json> ParseJson(const std::string& text);

}  // namespace server

#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace rt {

// Parses JSON text without throwing. On any fault (bad syntax, a number too large for a double,
// ...) returns none and says in `error` what and where, e.g. "[3].bricks[0].x: a number too large
// for a double". The text itself is never quoted, so a fault in a record that holds a token
// can be logged.
std::optional<nlohmann::json> TryParseJson(std::string_view text, std::string* error = nullptr);
// The same for text from `source` (a file, a stored key, a peer): a fault is logged as the one
// warning "SOURCE: error".
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view source);

// The value as T when it has that type and fits (integers within T's range, floats finite and
// within float's range); none otherwise. Never throws.
template <typename T>
std::optional<T> JsonAs(const nlohmann::json& v) {
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean()) return v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_unsigned()) {
      auto n = v.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(n);
    } else if (v.is_number_integer()) {
      auto n = v.get<std::int64_t>();
      if (n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
          (n < 0 || static_cast<std::uint64_t>(n) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        return static_cast<T>(n);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (v.is_number()) {
      double d = v.get<double>();
      if (d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max()))
        return static_cast<T>(d);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string()) return v.get<std::string>();
  } else {
    static_assert(std::is_same_v<T, void>, "JsonAs: bool, integers, floating point or std::string");
  }
  return std::nullopt;
}

// A member of an object as T (see JsonAs); none when `obj` is no object, lacks the member, or the
// member has another type.
template <typename T>
std::optional<T> JsonField(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  return JsonAs<T>(*it);
}

// The same with a fallback: what `obj.value(key, fallback)` does, without throwing on a wrong type.
template <typename T>
T JsonValue(const nlohmann::json& obj, const char* key, T fallback) {
  return JsonField<T>(obj, key).value_or(std::move(fallback));
}
inline std::string JsonValue(const nlohmann::json& obj, const char* key, const char* fallback) {
  return JsonValue<std::string>(obj, key, fallback);
}

}  // namespace rt

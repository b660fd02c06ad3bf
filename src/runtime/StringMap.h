#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rt {

// Hash for string-keyed maps that are looked up by string_view without a copy.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

}  // namespace rt

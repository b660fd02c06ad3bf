#pragma once
#include <string>
#include <string_view>

namespace rt {

// Lower-case hex digests of raw bytes.
class Hash {
 public:
  static std::string Sha1Hex(std::string_view data);
  static std::string Md5Hex(std::string_view data);
};

}  // namespace rt

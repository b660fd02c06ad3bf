#pragma once
#include <string>
#include <string_view>

namespace server {

// SHA-1 of the bytes as 40 lower-case hex digits (the protocol's signature).
std::string Sha1Hex(std::string_view bytes);
// SHA-256 of the bytes as 64 lower-case hex digits (how session tokens are stored).
std::string Sha256Hex(std::string_view bytes);
// `bytes` random bytes from the system's generator as hex; throws when it has none to give.
std::string RandomHex(size_t bytes);
// Equal texts, in time that depends only on their lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace server

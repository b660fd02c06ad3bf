/*
 * Turns raw bytes into lower-case hex text through OpenSSL's one-shot digest call; a failed digest
 * is logged and gives an empty string instead of an exception.
 */
#include "runtime/Hash.h"

#include <openssl/evp.h>

#include "runtime/Log.h"

namespace rt {
namespace {

std::string DigestHex(const EVP_MD* md, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (md == nullptr || EVP_Digest(data.data(), data.size(), digest, &size, md, nullptr) != 1) {
    LogError("hash: digest failed");
    return {};
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // The high four bits come first, so the byte 0x3a becomes "3a".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace

std::string Hash::Sha1Hex(std::string_view data) { return DigestHex(EVP_sha1(), data); }

std::string Hash::Md5Hex(std::string_view data) { return DigestHex(EVP_md5(), data); }

}  // namespace rt

/*
 * Encrypts a text into one printable string and turns it back, using OpenSSL's AES-256-GCM and a
 * strict base64 codec. Seal and Open both get the key through LoadKey, which reads it from the key
 * file once and keeps it in key_; only Seal allows the file to be created. The two must agree on
 * the order nonce, ciphertext, tag and on the additional data kAad, or the authentication in Open
 * fails.
 */
#include "player/TokenCipher.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace {

// The AES-256 key length. It must equal the size of key_, because LoadKey checks the file against
// this constant but reads key_.size() bytes.
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Binds a sealed text to its use, so it cannot be replayed as some other sealed value.
constexpr std::string_view kAad = "corvale.player.token.v1";

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a remainder of one or two bytes is padded with '='. The
// single byte 77 is shifted to 0x4D0000, whose top two groups of six bits are 19 and 16, giving
// "TQ==".
std::string Base64Encode(const std::vector<uint8_t>& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  if (i + 1 == in.size()) {
    uint32_t v = in[i] << 16;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Gives -1 for anything outside the alphabet, '=' included, so padding in a wrong place is refused
// by the caller.
int B64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict: padded, no whitespace, no stray characters.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    bool last = i + 4 == in.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = in[i + k];
      // Padding counts only in the last two places of the final group. "TQ==" has pad 2 and yields
      // the single byte 77, while "TQ=A" is refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = B64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

std::filesystem::path TokenCipher::DefaultKeyFile() { return rt::Paths::DataDir() / "token.key"; }

// substr stops at the end of a shorter text, so such a text simply compares unequal.
bool TokenCipher::IsSealed(std::string_view stored) { return stored.substr(0, kPrefix.size()) == kPrefix; }

TokenCipher::TokenCipher(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

// OPENSSL_cleanse is used because a plain memset before destruction may be optimised away.
TokenCipher::~TokenCipher() { OPENSSL_cleanse(key_.data(), key_.size()); }

bool TokenCipher::LoadKey(bool createIfMissing) {
  if (haveKey_) return true;
  const std::string path = keyFile_.string();
  // O_NOFOLLOW refuses a symbolic link in place of the key file, and O_CLOEXEC keeps the
  // descriptor out of programs started later.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // Only a missing file leads to a new key. Any other failure ends in the warning below, since
  // replacing an existing key would make everything sealed under it unreadable.
  if (fd < 0 && errno == ENOENT && createIfMissing) {
    std::array<uint8_t, kKeyBytes> fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
      rt::LogError("token key: no random bytes to make a key");
      return false;
    }
    // Written under a temporary name and linked in, so a half-written key is never seen and a key
    // that appeared meanwhile is not replaced.
    std::string tmp = path + ".XXXXXX";
    // mkstemp replaces the X's in tmp itself, so link and unlink below use the real name.
    int out = ::mkstemp(tmp.data());  // mode 0600
    bool ok = out >= 0 && ::fchmod(out, 0600) == 0 &&
              ::write(out, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) && ::fsync(out) == 0;
    if (out >= 0) ::close(out);
    // EEXIST means another process made the key first. That counts as success, because the file is
    // opened again below and the key in it is the one used.
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    if (out >= 0) ::unlink(tmp.c_str());
    OPENSSL_cleanse(fresh.data(), fresh.size());
    if (!ok) {
      rt::LogError("token key: cannot create " + path + ": " + ErrnoText());
      return false;
    }
    rt::LogInfo("token key: created " + path);
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    rt::LogWarn("token key: cannot open " + path + ": " + ErrnoText());
    return false;
  }
  struct stat st {};
  // The checks run on the open descriptor, not the path, so they describe the very file that is
  // read.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeyBytes);
  // The mask picks the group and other bits: 0644 & 077 is 044 and gets narrowed, 0600 & 077 is 0.
  if (ok && (st.st_mode & 077) != 0) {
    rt::LogWarn("token key: " + path + " was readable by others; access narrowed to the user");
    ::fchmod(fd, 0600);
  }
  ok = ok && ::read(fd, key_.data(), key_.size()) == static_cast<ssize_t>(key_.size());
  ::close(fd);
  if (!ok) {
    // A short read may have left part of a key here. haveKey_ stays false, so the next call tries
    // again.
    OPENSSL_cleanse(key_.data(), key_.size());
    rt::LogWarn("token key: " + path + " is not a valid key file");
    return false;
  }
  haveKey_ = true;
  return true;
}

std::optional<std::string> TokenCipher::Seal(std::string_view plain) {
  if (!LoadKey(true)) return std::nullopt;
  // A 20-byte token takes 12 + 20 + 16 = 48 bytes, which is 64 base64 characters, or 71 with the
  // prefix.
  std::vector<uint8_t> blob(kNonceBytes + plain.size() + kTagBytes);
  // GCM must not reuse a nonce under the same key, so each call draws a new one. It is stored in
  // front of the ciphertext because Open needs it.
  if (RAND_bytes(blob.data(), kNonceBytes) != 1) {
    rt::LogError("token seal: no random bytes for the nonce");
    return std::nullopt;
  }
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order is fixed: cipher, nonce length, then key and nonce, then the additional data (null
  // output), then the text. The tag can be fetched only after the final call.
  bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), blob.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(kAad.data()),
                        static_cast<int>(kAad.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), blob.data() + kNonceBytes, &len, reinterpret_cast<const uint8_t*>(plain.data()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), blob.data() + kNonceBytes + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, blob.data() + kNonceBytes + plain.size()) == 1;
  if (!ok) {
    rt::LogError("token seal: encryption failed");
    return std::nullopt;
  }
  return std::string(kPrefix) + Base64Encode(blob);
}

std::optional<std::string> TokenCipher::Open(std::string_view sealed) {
  if (!IsSealed(sealed)) return std::nullopt;
  auto blob = Base64Decode(sealed.substr(kPrefix.size()));
  // Checked before n is computed below, as the unsigned subtraction would wrap for fewer than 28
  // bytes. Exactly 28 bytes stand for an empty token.
  if (!blob || blob->size() < kNonceBytes + kTagBytes) {
    rt::LogWarn("token open: the sealed token is malformed");
    return std::nullopt;
  }
  if (!LoadKey(false)) {
    rt::LogWarn("token open: no key to open the sealed token");
    return std::nullopt;
  }
  const size_t n = blob->size() - kNonceBytes - kTagBytes;
  std::string plain(n, '\0');
  uint8_t* tag = blob->data() + kNonceBytes + n;
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // Mirrors the chain in Seal, except that the tag is set before the final call, which does the
  // comparison. Until that succeeds, the bytes in plain are unverified.
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), blob->data()) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(kAad.data()),
                              static_cast<int>(kAad.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &len, blob->data() + kNonceBytes,
                              static_cast<int>(n)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + len, &len) == 1;
  if (!ok) {
    // The rejected text has already been decrypted into this buffer, so it is wiped before
    // returning.
    OPENSSL_cleanse(plain.data(), plain.size());
    rt::LogWarn("token open: the sealed token failed authentication");
    return std::nullopt;
  }
  return plain;
}

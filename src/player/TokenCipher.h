#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Seals the social-login token for storage: AES-256-GCM under a random 256-bit key that lives in a
// file only the user may read (the desktop stand-in for the phone's key store). A sealed text is
// "enc:v1:" + base64(nonce | ciphertext | tag). Nothing here ever logs a token.
class TokenCipher {
 public:
  static constexpr std::string_view kPrefix = "enc:v1:";

  // DataDir()/token.key
  static std::filesystem::path DefaultKeyFile();
  // True when `stored` carries the sealed mark (it may still fail to open).
  static bool IsSealed(std::string_view stored);

  explicit TokenCipher(std::filesystem::path keyFile);
  ~TokenCipher();
  TokenCipher(const TokenCipher&) = delete;
  TokenCipher& operator=(const TokenCipher&) = delete;

  // The sealed text; creates the key file when there is none. Nothing when no key can be had
  // (logged).
  std::optional<std::string> Seal(std::string_view plain);
  // The plain token. Nothing when the text is not sealed, the key file is missing or unreadable,
  // or the text fails authentication (each logged). Never creates a key.
  std::optional<std::string> Open(std::string_view sealed);

  const std::filesystem::path& keyFile() const { return keyFile_; }

 private:
  bool LoadKey(bool createIfMissing);

  std::filesystem::path keyFile_;
  std::array<uint8_t, 32> key_{};
  bool haveKey_ = false;
};

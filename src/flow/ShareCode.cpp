/*
 * Packs a level into a short text code and unpacks it again. The payload is width and height, a
 * counted run of bricks and a counted run of hints; a checksum is added at its end and the whole
 * is written in URL-friendly base64 behind a prefix. Decode undoes this from the outside in:
 * length, prefix, base64, checksum, and then the fields, with size, counts and cells checked.
 * Encode and Decode must agree on the order and form of every field.
 */
#include "flow/ShareCode.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <vector>

#include "config/BoardGeometry.h"
#include "rules/Board.h"
#include "runtime/Hash.h"
#include "runtime/Localization.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kChecksumBytes = 4;

// Low seven bits first, with the top bit set on every byte but the last: 300 becomes 0xAC 0x02.
void PutVarint(Bytes& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint32_t ZigZag(int v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
int UnZigZag(uint32_t v) { return static_cast<int>(v >> 1) ^ -static_cast<int>(v & 1); }

// Reads the payload front to back; any read past its end marks it bad.
struct Reader {
  const Bytes& bytes;
  size_t at = 0;
  bool bad = false;

  uint8_t Byte() {
    // `bad` stays set once raised, so callers can read several fields and test it once afterwards.
    if (at >= bytes.size()) {
      bad = true;
      return 0;
    }
    return bytes[at++];
  }
  uint32_t Varint() {
    uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t b = Byte();
      if (bad) return 0;
      if (shift == 28 && (b & 0x70)) break;  // more than 32 bits
      v |= static_cast<uint32_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    bad = true;
    return 0;
  }
};

// The first four bytes of the payload's SHA-1.
Bytes Checksum(const Bytes& payload) {
  const std::string hex =
      rt::Hash::Sha1Hex(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
  Bytes out;
  for (size_t i = 0; i < kChecksumBytes; ++i)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16)));
  return out;
}

std::string ToBase64Url(const Bytes& bytes) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 5 bytes make 8 characters, so
  // 9 are reserved.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

std::optional<Bytes> FromBase64Url(std::string text) {
  for (char& c : text) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
    else if (!std::isalnum(static_cast<unsigned char>(c)))
      return std::nullopt;
  }
  // One character left over carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  const size_t padding = (4 - text.size() % 4) % 4;
  text.append(padding, '=');
  Bytes out(text.size() / 4 * 3);
  const int n =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // EVP_DecodeBlock counts the padding as zero bytes, so they are cut off: 7 characters get one
  // '=', decode to 6 bytes and leave 5.
  if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace

std::string ShareCode::Encode(const LevelStorageData& level) {
  Bytes payload;
  payload.push_back(static_cast<uint8_t>(level.width));
  payload.push_back(static_cast<uint8_t>(level.height));
  PutVarint(payload, static_cast<uint32_t>(level.bricks.size()));
  for (const BrickConfig& b : level.bricks) {
    payload.push_back(static_cast<uint8_t>(b.x));
    payload.push_back(static_cast<uint8_t>(b.y));
    // The low bit holds whether f is above 0, and the id sits over it: id 5 with f 1 gives 10 << 1
    // | 1, or 21.
    PutVarint(payload, ZigZag(b.id) << 1 | (b.f > 0 ? 1u : 0u));
  }
  PutVarint(payload, static_cast<uint32_t>(level.hints.size()));
  for (const HintPos& h : level.hints) {
    payload.push_back(static_cast<uint8_t>(h.x));
    payload.push_back(static_cast<uint8_t>(h.y));
    PutVarint(payload, ZigZag(h.d));
  }
  Bytes all = payload;
  const Bytes sum = Checksum(payload);
  all.insert(all.end(), sum.begin(), sum.end());
  return std::string(kPrefix) + ToBase64Url(all);
}

std::optional<LevelStorageData> ShareCode::Decode(const std::string& text, Fault* fault) {
  auto fail = [&](Fault f) -> std::optional<LevelStorageData> {
    if (fault) *fault = f;
    return std::nullopt;
  };
  if (text.size() > kMaxLength) return fail(Fault::TooLong);
  std::string code;
  // Whitespace is dropped wherever it stands, so a code broken over several lines still reads.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) code.push_back(c);
  const std::string prefix = kPrefix;
  // Only the prefix is compared without regard to case; the base64 after it is case-sensitive.
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  if (code.size() < prefix.size() || upper(code.substr(0, prefix.size())) != prefix) {
    // "CV7-..." is a code of a later game.
    const bool later = code.size() > 3 && upper(code.substr(0, 2)) == "CV" &&
                       std::isdigit(static_cast<unsigned char>(code[2])) && code.find('-') != std::string::npos &&
                       code.find('-') <= 5;
    return fail(later ? Fault::NewerVersion : Fault::NotACode);
  }
  std::optional<Bytes> all = FromBase64Url(code.substr(prefix.size()));
  // The least that can be read on is the checksum plus the width and height bytes.
  if (!all || all->size() < kChecksumBytes + 2) return fail(Fault::Damaged);
  const Bytes payload(all->begin(), all->end() - kChecksumBytes);
  if (Checksum(payload) != Bytes(all->end() - kChecksumBytes, all->end())) return fail(Fault::Damaged);

  Reader r{payload};
  LevelStorageData level;
  level.width = r.Byte();
  level.height = r.Byte();
  // No test below 0 is needed: the coordinates come from unsigned bytes.
  auto onBoard = [&](int x, int y) { return x < level.width && y < level.height; };
  if (level.width < 1 || level.width > kMaxBoardSize || level.height < 1 || level.height > kMaxBoardSize)
    return fail(Fault::Damaged);
  const uint32_t bricks = r.Varint();
  if (r.bad || bricks > static_cast<uint32_t>(rules::kCells)) return fail(Fault::Damaged);
  for (uint32_t i = 0; i < bricks && !r.bad; ++i) {
    BrickConfig b;
    b.x = r.Byte();
    b.y = r.Byte();
    const uint32_t v = r.Varint();
    b.id = UnZigZag(v >> 1);
    b.f = static_cast<int>(v & 1);
    // Past the end, Byte gives 0 for both, which passes this test; the loop then stops on `bad`
    // and the check after it refuses the code.
    if (!onBoard(b.x, b.y)) return fail(Fault::Damaged);
    level.bricks.push_back(b);
  }
  const uint32_t hints = r.bad ? 0 : r.Varint();
  if (r.bad || hints > static_cast<uint32_t>(rules::kCells)) return fail(Fault::Damaged);
  for (uint32_t i = 0; i < hints && !r.bad; ++i) {
    HintPos h;
    h.x = r.Byte();
    h.y = r.Byte();
    h.d = UnZigZag(r.Varint());
    if (!onBoard(h.x, h.y)) return fail(Fault::Damaged);
    level.hints.push_back(h);
  }
  // The fields must use up the payload exactly; bytes left over count as damage too.
  if (r.bad || r.at != payload.size()) return fail(Fault::Damaged);
  if (fault) *fault = Fault::None;
  return level;
}

std::string ShareCode::Message(Fault fault) {
  switch (fault) {
    case Fault::None: return "";
    case Fault::NotACode: return rt::Localization::Get("code_not_a_code");
    case Fault::NewerVersion: return rt::Localization::Get("code_newer");
    case Fault::Damaged: return rt::Localization::Get("code_damaged");
    case Fault::TooLong: return rt::Localization::Get("code_too_long");
  }
  return "";
}

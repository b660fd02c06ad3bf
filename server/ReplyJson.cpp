/*
 * Builds the text of a level-list reply straight into one string. LevelListReply reserves room,
 * writes the fixed keys as literals and passes integers to AppendInt and texts to
 * AppendJsonString. That one measures a text with the length table before it writes, so plain
 * ASCII is copied in one block and only texts with escapes go byte by byte. Text with a byte
 * beyond ASCII is left to nlohmann.
 */
#include "ReplyJson.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "GameApi.h"

namespace server {

namespace {

// How long each byte is inside a string: 1 (as it is), 2 (\" \\ \n ...), 6 (\u00XX), or 0 beyond ASCII.
constexpr std::array<unsigned char, 256> kEscapedLength = [] {
  // Zero-filled, so bytes from 0x80 up keep the 0 that sends a text to the library.
  std::array<unsigned char, 256> length{};
  for (int c = 0; c < 0x80; ++c) length[c] = c >= 0x20 && c != '"' && c != '\\' ? 1 : 2;
  // Corrects the 2 that the loop above gave to control characters with no short escape.
  for (int c = 0; c < 0x20; ++c)
    if (c != '\b' && c != '\t' && c != '\n' && c != '\f' && c != '\r') length[c] = 6;
  return length;
}();

// Writes the escape of c (of kEscapedLength 2 or 6) at out.
void WriteEscape(char* out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out[0] = '\\';
  switch (c) {
    case '\b': out[1] = 'b'; return;
    case '\t': out[1] = 't'; return;
    case '\n': out[1] = 'n'; return;
    case '\f': out[1] = 'f'; return;
    case '\r': out[1] = 'r'; return;
    case '"':
    case '\\': out[1] = static_cast<char>(c); return;
    default:
      std::memcpy(out + 1, "u00", 3);
      out[4] = kHex[c >> 4];
      out[5] = kHex[c & 15];
  }
}

void AppendInt(std::string& out, int64_t v) {
  // The longest int64_t, the minimum with its sign, takes 20 characters, so to_chars cannot run
  // out of room. It writes no terminating zero, hence the append up to end.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // Starts at 2 for the quotes. The text a"b comes to 2+1+2+1 = 6.
  size_t length = 2;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char l = kEscapedLength[p[i]];
    // Nothing has been added to out yet, so the library can take over the whole text, and out is
    // unchanged if it throws.
    if (l == 0) {
      // Beyond ASCII the library checks the UTF-8 too.
      out += nlohmann::json(std::string(text)).dump();
      return;
    }
    length += l;
  }
  const size_t start = out.size();
  // Grows out once to the exact size. This may move its buffer, so w is taken afterwards and text
  // must not be a view into out.
  out.resize(start + length);
  char* w = out.data() + start;
  *w++ = '"';
  // Each byte counts at least 1, so this sum means that none needs an escape.
  if (length == n + 2) {
    std::memcpy(w, p, n);
    w += n;
  } else {
    for (size_t i = 0; i < n; ++i) {
      const unsigned char l = kEscapedLength[p[i]];
      if (l == 1)
        *w = static_cast<char>(p[i]);
      else
        WriteEscape(w, p[i]);
      w += l;
    }
  }
  *w = '"';
}

std::string LevelListReply(const std::vector<LevelRecord>& levels) {
  size_t size = 64;
  // A guess for the reservation: a quarter more for escapes in the content and 256 for keys and
  // numbers. If it is too low the string just grows.
  for (const LevelRecord& r : levels) size += r.content.size() * 5 / 4 + r.playerName.size() + 256;
  std::string out;
  out.reserve(size);
  out += R"({"errno":0,"errmsg":"","data":[)";
  for (const LevelRecord& r : levels) {
    // Comparing addresses finds the first element, which gets no comma; this needs r to be a
    // reference, not a copy.
    if (&r != levels.data()) out += ',';
    out += R"({"_id":)";
    AppendInt(out, r.id);
    out += R"(,"playerId":)";
    AppendInt(out, r.playerId);
    out += R"(,"playerName":)";
    AppendJsonString(out, r.playerName);
    out += R"(,"content":)";
    AppendJsonString(out, r.content);
    out += R"(,"likeCount":)";
    AppendInt(out, r.likeCount);
    out += R"(,"challengeCount":)";
    AppendInt(out, r.challengeCount);
    out += R"(,"winCount":)";
    AppendInt(out, r.winCount);
    out += R"(,"createdAt":)";
    AppendJsonString(out, IsoTime(r.createdAtMs));
    out += r.deleted ? R"(,"deleted":true)" : R"(,"deleted":false)";
    out += r.approved ? R"(,"approved":true})" : R"(,"approved":false})";
  }
  out += "]}";
  return out;
}

}  // namespace server

#pragma once
#include <optional>
#include <string>

#include "flow/LevelStorageData.h"

// A level as a short text that players pass around: "CV1-" and the board in a compact binary
// form with a checksum, in URL-safe base64. Any text may come back to Decode.
class ShareCode {
 public:
  static constexpr const char* kPrefix = "CV1-";
  // Longest text Decode looks at (a full 24 x 24 board is far shorter).
  static constexpr size_t kMaxLength = 16 * 1024;

  enum class Fault { None, NotACode, NewerVersion, Damaged, TooLong };

  // A level of 1..24 cells each way with its cells on the board; a mirror flag above 0 is kept as 1.
  static std::string Encode(const LevelStorageData& level);
  // Spaces and line breaks anywhere are ignored, the prefix may be in lower case. None, with why
  // in `fault`, for anything that is not a whole code this version made.
  static std::optional<LevelStorageData> Decode(const std::string& text, Fault* fault);
  // The player's message for a fault, from the text table.
  static std::string Message(Fault fault);
};

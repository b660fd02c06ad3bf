#pragma once
#include <filesystem>
#include <string>

namespace platform {

// The analytics events file, DataDir()/analytics.jsonl: one JSON object per line, appended and
// flushed at once so another process can follow it. The file stays open between lines; it is
// opened again when the data folder changes or the file was removed.
class AnalyticsLog {
 public:
  static std::filesystem::path File();
  // Appends one line (a newline is added); false when it cannot be written. The first failure
  // of a file logs one error line; the next success says it works again.
  static bool Append(const std::string& line);
  static void Close();
};

}  // namespace platform

#include "platform/AnalyticsLog.h"

#include <sys/stat.h>

#include <cstdio>

#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace platform {
namespace {
struct OpenFile {
  std::FILE* file = nullptr;
  std::filesystem::path path;
};

OpenFile& Current() {
  static OpenFile f;
  return f;
}

bool StillLinked(std::FILE* f) {
  struct stat st {};
  return ::fstat(::fileno(f), &st) == 0 && st.st_nlink > 0;
}
}  // namespace

std::filesystem::path AnalyticsLog::File() { return rt::Paths::DataDir() / "analytics.jsonl"; }

bool AnalyticsLog::Append(const std::string& line) {
  OpenFile& f = Current();
  std::filesystem::path path = File();
  if (f.file && (f.path != path || !StillLinked(f.file))) Close();
  if (!f.file) {
    f.file = std::fopen(path.c_str(), "ab");
    f.path = path;
  }
  bool ok = f.file && std::fwrite(line.data(), 1, line.size(), f.file) == line.size() &&
            std::fputc('\n', f.file) != EOF && std::fflush(f.file) == 0;
  if (!ok) {
    rt::LogError("analytics: cannot append to " + path.string());
    Close();
  }
  return ok;
}

void AnalyticsLog::Close() {
  OpenFile& f = Current();
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
  f.path.clear();
}

}  // namespace platform

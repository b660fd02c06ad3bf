/*
 * Appends lines to the analytics file through one open stream shared by the whole process. Append
 * checks that the stream still belongs to the current path and to an existing file, reopens it if
 * not, then writes and flushes. A failure closes the stream, so the next call tries to open it
 * again.
 */
#include "platform/AnalyticsLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace platform {
namespace {
struct OpenFile {
  std::FILE* file = nullptr;
  std::filesystem::path path;
  std::filesystem::path failing;  // the file that could not be written, said once
};

OpenFile& Current() {
  static OpenFile f;
  return f;
}

// Deleting an open file leaves the stream working but drops its link count to 0, so lines written
// after that would be lost.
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
  // Cleared so that the error line cannot report a code left over from an earlier call.
  errno = 0;
  if (!f.file) {
    f.file = std::fopen(path.c_str(), "ab");
    f.path = path;
  }
  bool ok = f.file && std::fwrite(line.data(), 1, line.size(), f.file) == line.size() &&
            std::fputc('\n', f.file) != EOF && std::fflush(f.file) == 0;
  if (!ok) {
    const int err = errno;
    // Said once per file while it fails, not once per event.
    if (f.failing != path)
      rt::LogError("analytics: cannot append to " + path.string() +
                   (err ? ": " + std::string(std::strerror(err)) : "") +
                   "; events are not recorded until it can be written");
    Close();
    f.failing = path;
  } else if (f.failing == path) {
    rt::LogInfo("analytics: " + path.string() + " can be written again");
    f.failing.clear();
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

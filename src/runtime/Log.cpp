/*
 * Writes each log line with its level in front to stderr, unless that is off, and to an appended
 * file once one is open.
 */
#include "runtime/Log.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace rt {
namespace {
std::unique_ptr<std::ofstream> g_file;
bool g_stderr = true;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "info";
}
}  // namespace

void SetLogFile(const std::string& path) {
  // Opened in a local first, so a failed open leaves the current g_file in place.
  auto file = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!*file) {
    LogWarn("cannot open log file " + path + "; logging to stderr only");
    return;
  }
  g_file = std::move(file);
}

void SetLogToStderr(bool on) { g_stderr = on; }

void LogLine(LogLevel level, const std::string& text) {
  if (g_stderr) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
  if (g_file) {
    *g_file << '[' << LevelName(level) << "] " << text << '\n';
    // Hands each line to the system at once, so it outlives a crash of the program.
    g_file->flush();
  }
}

}  // namespace rt

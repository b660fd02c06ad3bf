#pragma once
#include <string>

namespace rt {

enum class LogLevel { Info, Warn, Error };

// Plain text lines to stderr and, once a file is set, to that file too.
void LogLine(LogLevel level, const std::string& text);
void SetLogFile(const std::string& path);
// Tests silence stderr; the file still gets every line.
void SetLogToStderr(bool on);

inline void LogInfo(const std::string& text) { LogLine(LogLevel::Info, text); }
inline void LogWarn(const std::string& text) { LogLine(LogLevel::Warn, text); }
inline void LogError(const std::string& text) { LogLine(LogLevel::Error, text); }

}  // namespace rt

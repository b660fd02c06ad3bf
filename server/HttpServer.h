#pragma once
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "GameApi.h"

namespace httplib {
class Server;
}

namespace server {

// The HTTP face of GameApi on cpp-httplib: POST routes for every path, replies with a failure
// body for anything else, protocol bodies over 64 KiB refused, one log line per request (method, path,
// status, milliseconds; never the query, so never a checksum) to stderr and the log file. The
// level-saving service takes bodies up to 4 MiB.
class HttpServer {
 public:
  static constexpr size_t kMaxBody = 64 * 1024;
  // The design tool's whole level table, form-encoded.
  static constexpr size_t kMaxSavedTable = 4 * 1024 * 1024;

  HttpServer(GameApi& api, const std::string& logPath);
  ~HttpServer();
  // Binds host:port (0 picks a free port); returns the port, or -1.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); false when it could not.
  bool Serve();
  void Stop();

 private:
  void Log(const std::string& line);

  GameApi& api_;
  std::unique_ptr<httplib::Server> http_;
  std::mutex logMutex_;
  std::FILE* log_ = nullptr;
};

}  // namespace server

#include "HttpServer.h"

#include <chrono>

#include <httplib.h>

namespace server {

namespace {

thread_local std::chrono::steady_clock::time_point requestStart;

// A path as it may stand in one log line: control bytes and overlong paths cut.
std::string LoggedPath(const std::string& path) {
  std::string out = path.substr(0, 200);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

HttpServer::HttpServer(GameApi& api, const std::string& logPath)
    : api_(api), http_(std::make_unique<httplib::Server>()) {
  log_ = std::fopen(logPath.c_str(), "a");
  auto& s = *http_;
  s.set_tcp_nodelay(true);
  // Keep-alive clients make many requests on one connection; the library's default is 5.
  s.set_keep_alive_max_count(100000);
  // An idle keep-alive connection is closed after 2 s, so a stop waits no longer than that.
  s.set_keep_alive_timeout(2);
  s.set_payload_max_length(2 * kMaxSavedTable);  // the routes cut bodies off earlier, at their own caps
  s.new_task_queue = [] { return new httplib::ThreadPool(64); };
  s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Bodies are read here, against the path's own cap (the library's form reader stops at 8 KiB).
  for (const std::string& path : api_.Paths())
    s.Post(path, [this, path](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
      const bool form = path == "/save_supply_area";
      const size_t cap = form ? kMaxSavedTable : kMaxBody;
      ApiRequest call;
      call.path = req.path;
      bool over = false;
      read([&](const char* data, size_t length) {
        if (call.body.size() + length > cap) {
          over = true;
          return false;
        }
        call.body.append(data, length);
        return true;
      });
      ApiReply reply;
      if (over) {
        reply =
            GameApi::Failure(ApiError::BadRequest, form ? "the body is over 4 MiB" : "the body is over 64 KiB", 413);
        res.set_header("Connection", "close");  // the rest of the body is still on the way
      } else {
        call.checksum = req.get_param_value("checksum");
        call.address = req.remote_addr;
        if (form) {
          httplib::Params fields;
          httplib::detail::parse_query_text(call.body, fields);
          if (auto it = fields.find("content"); it != fields.end()) call.formContent = it->second;
        }
        reply = api_.Handle(call);
      }
      res.status = reply.status;
      res.set_content(reply.body, reply.contentType.c_str());
    });
  // Unknown paths and methods, bodies over the limit, and faults the library finds.
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    ApiReply reply = res.status == 413   ? GameApi::Failure(ApiError::BadRequest, "the body is over 64 KiB", 413)
                     : res.status == 404 ? GameApi::Failure(ApiError::UnknownPath, "unknown path", 404)
                                         : GameApi::Failure(ApiError::BadRequest, "bad request", res.status);
    res.set_content(reply.body, reply.contentType.c_str());
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    ApiReply reply = GameApi::Failure(ApiError::ServerFault, "the server could not do this now", 500);
    res.status = 500;
    res.set_content(reply.body, reply.contentType.c_str());
  });
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - requestStart).count();
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", static_cast<double>(micros) / 1000.0);
    Log(LoggedPath(req.method) + " " + LoggedPath(req.path) + " " + std::to_string(res.status) + " " + ms + " ms");
  });
}

HttpServer::~HttpServer() {
  if (log_) std::fclose(log_);
}

int HttpServer::Bind(const std::string& host, int port) {
  if (port == 0) return http_->bind_to_any_port(host);
  return http_->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::Serve() { return http_->listen_after_bind(); }
void HttpServer::Stop() { http_->stop(); }

void HttpServer::Log(const std::string& line) {
  std::lock_guard lock(logMutex_);
  std::fprintf(stderr, "%s\n", line.c_str());
  if (log_) {
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }
}

}  // namespace server

#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

struct HttpResult {
  bool success = false;  // the transfer completed with a 2xx status
  long status = 0;       // 0 when no HTTP answer came
  std::string body;      // raw bytes, kept for error statuses too
  std::string error;     // "HTTP 500", "timed out", or curl's message
};

using HttpCallback = std::function<void(const HttpResult&)>;
using HttpFields = std::vector<std::pair<std::string, std::string>>;
using HttpRequestId = uint64_t;

// Asynchronous HTTP on libcurl's multi interface. Nothing runs in the background: the frame loop
// calls Poll() once a frame, which moves the transfers on and runs the callbacks of finished
// ones on the calling (main) thread. A callback is never run from inside the call that started
// its request. A timeout of 0 or less means 30 s.
class Http {
 public:
  static HttpRequestId PostJson(const std::string& url, const std::string& jsonText, const HttpFields& headers,
                                double timeoutSeconds, HttpCallback callback);
  // application/x-www-form-urlencoded, every name and value escaped.
  static HttpRequestId PostForm(const std::string& url, const HttpFields& fields, double timeoutSeconds,
                                HttpCallback callback);
  static HttpRequestId GetText(const std::string& url, double timeoutSeconds, HttpCallback callback);
  static HttpRequestId GetBytes(const std::string& url, double timeoutSeconds, HttpCallback callback);

  static void Poll();
  // Requests whose callback has not run yet.
  static size_t PendingCount();
  // Drops the request(s); their callbacks never run.
  static void Cancel(HttpRequestId id);
  static void CancelAll();
};

}  // namespace rt

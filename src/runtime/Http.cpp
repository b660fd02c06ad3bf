/*
 * Runs HTTP transfers on one libcurl multi handle, driven by the caller's frame loop. Start builds
 * a Request, lets a setup function add headers, body or redirect rules, and puts it in the active
 * map. Poll moves the transfers on, turns each completed one into a Finished entry and then runs
 * the queued callbacks. A request that cannot start goes to the same queue, so its caller hears of
 * it in the same way. All this state is shared without a lock, so the calls must stay on one
 * thread.
 */
#include "runtime/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "CorvaleVersion.h"
#include "runtime/Log.h"

namespace rt {
namespace {

constexpr double kDefaultTimeoutSeconds = 30;
constexpr size_t kMaxResponseBytes = 64u << 20;

// curl holds raw pointers to this object and to its errorBuffer and postData, so it must stay at
// one address while the handle lives. The map therefore owns it through a unique_ptr.
struct Request {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string postData;
  std::string response;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;
  std::string method;
  std::string logUrl;
  HttpCallback callback;

  ~Request() {
    // The handle must have left the multi handle before this runs. It goes before the header list,
    // which curl uses without copying.
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

struct Finished {
  HttpRequestId id;
  HttpCallback callback;
  HttpResult result;
  std::string method;
  std::string logUrl;
};

struct State {
  CURLM* multi = nullptr;
  std::map<HttpRequestId, std::unique_ptr<Request>> active;
  std::deque<Finished> finished;  // callback not run yet
  HttpRequestId nextId = 1;
};

// Never destroyed: no curl calls while the process exits.
State& S() {
  static State* state = [] {
    auto* s = new State();
    // If either step fails, multi stays null and Start sends each request down its failure path.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) s->multi = curl_multi_init();
    if (!s->multi) LogError("http: cannot start libcurl; every request will fail");
    return s;
  }();
  return *state;
}

// Scheme, host and path only: no credentials, query or fragment in the logs.
std::string UrlForLog(const std::string& url) {
  // Cutting the query first keeps an '@' or "://" inside it from confusing the steps below. After
  // the scheme, "me:pw@host/a?k=1" becomes "me:pw@host/a" and then "host/a".
  std::string out = url.substr(0, url.find_first_of("?#"));
  size_t authority = out.find("://");
  if (authority != std::string::npos) {
    authority += 3;
    size_t end = out.find('/', authority);
    // The backward search starts where the host part ends, so an '@' in the path is left alone.
    size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= authority) out.erase(authority, at + 1 - authority);
  }
  return out;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* req = static_cast<Request*>(user);
  size_t bytes = size * count;
  // Returning less than was offered makes curl abort the transfer. The flag lets ResultOf name the
  // size limit instead of reporting a plain write error.
  if (req->response.size() + bytes > kMaxResponseBytes) {
    req->tooLarge = true;
    return 0;
  }
  req->response.append(data, bytes);
  return bytes;
}

bool HeaderIsSafe(const std::string& name, const std::string& value) {
  // A line break in either part would start a header line of its own, and a colon would end the
  // name early.
  if (name.empty() || name.find_first_of(":\r\n") != std::string::npos) return false;
  return value.find_first_of("\r\n") == std::string::npos;
}

bool HasHeader(const HttpFields& headers, const std::string& wanted) {
  for (const auto& [name, value] : headers) {
    if (name.size() != wanted.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(wanted[i]));
    if (same) return true;
  }
  return false;
}

void AddHeader(Request& req, const std::string& line) { req.headers = curl_slist_append(req.headers, line.c_str()); }

void SetPost(Request& req, std::string data) {
  // curl does not copy POSTFIELDS, so the data must sit in the request before its pointer is
  // handed over. The explicit size lets a body hold zero bytes.
  req.postData = std::move(data);
  curl_easy_setopt(req.easy, CURLOPT_POST, 1L);
  curl_easy_setopt(req.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.postData.size()));
  curl_easy_setopt(req.easy, CURLOPT_POSTFIELDS, req.postData.data());
  // No "Expect: 100-continue" round trip for larger bodies.
  AddHeader(req, "Expect:");
}

// Queues the failure instead of running the callback, which must not run inside the starting call.
// The id stays valid for Cancel, and the request with its curl handle is freed on return.
void FailLater(State& s, std::unique_ptr<Request> req, const std::string& error) {
  HttpResult result;
  result.error = error;
  s.finished.push_back({req->id, std::move(req->callback), std::move(result), req->method, req->logUrl});
}

HttpRequestId Start(const char* method, const std::string& url, double timeoutSeconds, HttpCallback callback,
                    const std::function<void(Request&)>& setup) {
  State& s = S();
  auto req = std::make_unique<Request>();
  HttpRequestId id = req->id = s.nextId++;
  req->method = method;
  req->logUrl = UrlForLog(url);
  req->callback = std::move(callback);
  req->easy = s.multi ? curl_easy_init() : nullptr;
  if (!req->easy) {
    FailLater(s, std::move(req), "could not start the request");
    return id;
  }
  if (timeoutSeconds <= 0) timeoutSeconds = kDefaultTimeoutSeconds;
  // curl reads 0 ms as no limit at all, so a tiny timeout such as 0.0004 s, which rounds to 0, is
  // raised to 1 ms.
  long timeoutMs = std::max(1L, static_cast<long>(std::llround(timeoutSeconds * 1000)));

  CURL* easy = req->easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, req.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, req->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Corvale/" CORVALE_VERSION);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (setup) setup(*req);
  // The list is attached after setup because the first append creates it; before that the pointer
  // is null.
  if (req->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, req->headers);

  if (curl_multi_add_handle(s.multi, easy) != CURLM_OK) {
    FailLater(s, std::move(req), "could not start the request");
    return id;
  }
  s.active[id] = std::move(req);
  return id;
}

// Used by the GET calls. The POST calls leave curl's default of not following, so a 302 answer to
// them ends as the failure "HTTP 302".
void FollowRedirects(Request& req) {
  curl_easy_setopt(req.easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(req.easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(req.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

// Moves the body out of the request, so it can be called once per transfer. After a broken
// transfer the body may hold the part that did arrive.
HttpResult ResultOf(Request& req, CURLcode code) {
  HttpResult result;
  curl_easy_getinfo(req.easy, CURLINFO_RESPONSE_CODE, &result.status);
  result.body = std::move(req.response);
  if (code == CURLE_OK) {
    // curl reports any completed answer as CURLE_OK, even a 404, so the status decides success
    // here.
    result.success = result.status >= 200 && result.status < 300;
    if (!result.success) result.error = "HTTP " + std::to_string(result.status);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    result.error = "timed out";
  } else if (req.tooLarge) {
    result.error = "response larger than " + std::to_string(kMaxResponseBytes >> 20) + " MB";
  } else {
    result.error = req.errorBuffer[0] ? req.errorBuffer : curl_easy_strerror(code);
  }
  return result;
}

}  // namespace

HttpRequestId Http::PostJson(const std::string& url, const std::string& jsonText, const HttpFields& headers,
                             double timeoutSeconds, HttpCallback callback) {
  // The setup function may capture by reference because Start runs it before returning and does
  // not keep it.
  return Start("POST", url, timeoutSeconds, std::move(callback), [&](Request& req) {
    for (const auto& [name, value] : headers) {
      if (HeaderIsSafe(name, value)) {
        AddHeader(req, name + ": " + value);
      } else {
        LogWarn("http: POST " + req.logUrl + ": dropped a malformed header");
      }
    }
    if (!HasHeader(headers, "Content-Type")) AddHeader(req, "Content-Type: application/json");
    SetPost(req, jsonText);
  });
}

HttpRequestId Http::PostForm(const std::string& url, const HttpFields& fields, double timeoutSeconds,
                             HttpCallback callback) {
  return Start("POST", url, timeoutSeconds, std::move(callback), [&](Request& req) {
    std::string body;
    auto append = [&](const std::string& text) {
      char* escaped = curl_easy_escape(req.easy, text.data(), static_cast<int>(text.size()));
      if (escaped) body += escaped;
      curl_free(escaped);
    };
    for (const auto& [name, value] : fields) {
      // Each pair adds at least its '=', so the body is empty only before the first one. The
      // fields ("a b", "1&2") and ("c", "3") give "a%20b=1%262&c=3".
      if (!body.empty()) body += '&';
      append(name);
      body += '=';
      append(value);
    }
    AddHeader(req, "Content-Type: application/x-www-form-urlencoded");
    SetPost(req, std::move(body));
  });
}

HttpRequestId Http::GetText(const std::string& url, double timeoutSeconds, HttpCallback callback) {
  return Start("GET", url, timeoutSeconds, std::move(callback), FollowRedirects);
}

HttpRequestId Http::GetBytes(const std::string& url, double timeoutSeconds, HttpCallback callback) {
  return Start("GET", url, timeoutSeconds, std::move(callback), FollowRedirects);
}

void Http::Poll() {
  State& s = S();
  if (s.multi && !s.active.empty()) {
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // The message belongs to curl and is invalid once the handle is removed, so the handle and
      // result code are copied out first.
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;
      Request* req = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &req);
      curl_multi_remove_handle(s.multi, easy);
      if (!req) continue;
      s.finished.push_back({req->id, std::move(req->callback), ResultOf(*req, code), req->method, req->logUrl});
      s.active.erase(req->id);
    }
  }
  // Callbacks may start, cancel or finish other requests; each entry is taken off before it runs.
  for (size_t n = s.finished.size(); n > 0 && !s.finished.empty(); --n) {
    // The count was taken before the first callback, so a request that fails to start inside a
    // callback waits for the next Poll; a callback that retries at once cannot keep this loop
    // going forever. The empty test covers callbacks that cancel queued entries.
    Finished done = std::move(s.finished.front());
    s.finished.pop_front();
    if (!done.result.success) LogWarn("http: " + done.method + " " + done.logUrl + " failed: " + done.result.error);
    if (done.callback) done.callback(done.result);
  }
}

size_t Http::PendingCount() {
  State& s = S();
  return s.active.size() + s.finished.size();
}

void Http::Cancel(HttpRequestId id) {
  State& s = S();
  auto it = s.active.find(id);
  if (it != s.active.end()) {
    // The handle leaves the multi handle first, since erasing the entry cleans it up.
    curl_multi_remove_handle(s.multi, it->second->easy);
    s.active.erase(it);
  }
  // The transfer may already be over with its callback still queued, so the queue is searched too.
  // An unknown id changes nothing.
  std::erase_if(s.finished, [id](const Finished& f) { return f.id == id; });
}

void Http::CancelAll() {
  State& s = S();
  for (auto& [id, req] : s.active) curl_multi_remove_handle(s.multi, req->easy);
  s.active.clear();
  s.finished.clear();
}

}  // namespace rt

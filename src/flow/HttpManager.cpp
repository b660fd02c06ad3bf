/*
 * Sends JSON and form POSTs and hands each transport result to the caller's Action as a success
 * flag and one text. Both posts log the address through UrlForLog, while the request itself
 * carries the full address.
 */
#include "flow/HttpManager.h"

#include "runtime/Http.h"
#include "runtime/Log.h"

namespace {

rt::HttpCallback Deliver(HttpManager::Action action) {
  return [action = std::move(action)](const rt::HttpResult& r) {
    // An empty Action is allowed; the reply is then dropped.
    if (!action) return;
    if (r.success)
      action(true, r.body);
    else
      action(false, r.error);
  };
}

}  // namespace

std::string HttpManager::UrlForLog(const std::string& url) {
  size_t query = url.find('?');
  if (query == std::string::npos) return url;
  std::string out = url.substr(0, query);
  size_t end = url.find('#', query);
  std::string rest = url.substr(query + 1, end == std::string::npos ? std::string::npos : end - query - 1);
  std::string kept;
  // With "u?a=1&checksum=x&b=2#f" the loop drops the middle part, and the result is "u?a=1&b=2#f".
  // The `<=` gives an empty last part its turn, so "a=1&" keeps its trailing "&".
  for (size_t at = 0; at <= rest.size();) {
    size_t amp = rest.find('&', at);
    if (amp == std::string::npos) amp = rest.size();
    std::string part = rest.substr(at, amp - at);
    if (part.rfind("checksum=", 0) != 0 && part != "checksum") kept += (kept.empty() ? "" : "&") + part;
    at = amp + 1;
  }
  if (!kept.empty()) out += "?" + kept;
  if (end != std::string::npos) out += url.substr(end);
  return out;
}

void HttpManager::DoPost(const std::string& url, const std::string& bodyJsonString, Action action) {
  rt::LogInfo("Post Url:" + UrlForLog(url));
  rt::Http::PostJson(url, bodyJsonString, {{"Content-Type", kJsonContentType}}, kPostTimeoutSeconds,
                     Deliver(std::move(action)));
}

void HttpManager::DoPostO(const std::string& url, const std::map<std::string, std::string>& localPs, Action action) {
  rt::HttpFields fields(localPs.begin(), localPs.end());
  rt::LogInfo("Post Url:" + UrlForLog(url));
  // No time-out of its own: the transport's default applies.
  rt::Http::PostForm(url, fields, 0, Deliver(std::move(action)));
}

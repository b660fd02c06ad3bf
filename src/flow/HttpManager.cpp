#include "flow/HttpManager.h"

#include "runtime/Http.h"
#include "runtime/Log.h"

void HttpManager::DoPostO(const std::string& url, const std::map<std::string, std::string>& localPs, Action action) {
  rt::HttpFields fields(localPs.begin(), localPs.end());
  rt::LogInfo("Post Url:" + url);
  // No time-out of its own: the transport's default applies.
  rt::Http::PostForm(url, fields, 0, [action = std::move(action)](const rt::HttpResult& r) {
    if (!action) return;
    if (r.success)
      action(true, r.body);
    else
      action(false, r.error);
  });
}

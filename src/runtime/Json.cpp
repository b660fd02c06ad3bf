#include "runtime/Json.h"

#include <vector>

#include "runtime/Log.h"

namespace rt {
namespace {

using nlohmann::json;

// Where the parser stands: one frame per open object or array.
class PathTracker {
 public:
  bool operator()(int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: frames_.emplace_back().array = false; break;
      case json::parse_event_t::array_start: frames_.emplace_back().array = true; break;
      case json::parse_event_t::key:
        if (!frames_.empty()) {
          frames_.back().key = parsed.is_string() ? parsed.get<std::string>() : "";
          frames_.back().hasKey = true;
        }
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!frames_.empty()) frames_.pop_back();
        Next();
        break;
      case json::parse_event_t::value: Next(); break;
    }
    return true;
  }

  std::string Path() const {
    constexpr size_t kMaxKey = 32;
    std::string path;
    for (const Frame& f : frames_) {
      if (f.array) {
        path += "[" + std::to_string(f.index) + "]";
      } else if (f.hasKey) {
        std::string key = f.key.size() <= kMaxKey ? f.key : f.key.substr(0, kMaxKey) + "...";
        path += (path.empty() ? "" : ".") + key;
      }
    }
    return path;
  }

 private:
  struct Frame {
    bool array = false;
    size_t index = 0;
    bool hasKey = false;
    std::string key;
  };
  // A value of the innermost container is complete.
  void Next() {
    if (frames_.empty()) return;
    if (frames_.back().array) {
      ++frames_.back().index;
    } else {
      frames_.back().hasKey = false;
    }
  }
  std::vector<Frame> frames_;
};

// The library's text without its "[json.exception...] " tag and without the text it last read.
std::string Describe(const json::exception& e) {
  std::string what = e.what();
  if (auto cut = what.find("] "); what.rfind("[json.exception", 0) == 0 && cut != std::string::npos)
    what = what.substr(cut + 2);
  if (auto cut = what.find("; last read:"); cut != std::string::npos) what.erase(cut);
  return what;
}

}  // namespace

std::optional<json> TryParseJson(std::string_view text, std::string* error) {
  // The tracker is copied into the parser; it writes through a shared one.
  auto tracker = std::make_shared<PathTracker>();
  json::parser_callback_t callback = [tracker](int depth, json::parse_event_t event, json& parsed) {
    return (*tracker)(depth, event, parsed);
  };
  std::string message;
  try {
    return json::parse(text.begin(), text.end(), callback);
  } catch (const json::parse_error& e) {
    message = "not valid JSON: " + Describe(e);
  } catch (const json::out_of_range& e) {
    // 406: a number that does not fit a double; the library names the number, we do not.
    std::string path = tracker->Path();
    message = (path.empty() ? std::string("the text") : path) + ": " +
              (e.id == 406 ? std::string("a number too large for a double") : Describe(e));
  } catch (const json::exception& e) {
    std::string path = tracker->Path();
    message = (path.empty() ? std::string("the text") : path) + ": " + Describe(e);
  }
  if (error) *error = message;
  return std::nullopt;
}

std::optional<json> ParseJson(std::string_view text, std::string_view source) {
  std::string error;
  std::optional<json> parsed = TryParseJson(text, &error);
  if (!parsed) LogWarn(std::string(source) + ": " + error);
  return parsed;
}

}  // namespace rt

/*
 * Holds a level table twice, as typed levels for the rules and as ordered JSON for writing back,
 * with the list of missing fields beside them; index i means the same level in all three. Read
 * fills them and has to succeed first, SetPoints changes them together, and Write renders the JSON
 * through Text and swaps the result in for the old file. Keys the typed levels don't know survive
 * because the text comes from the JSON alone.
 */
#include "board/LevelFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "config/ConfigJson.h"
#include "runtime/Json.h"

namespace {

// One line: {"x": 8, "y": 11, "id": 3, "f": 0}.
std::string Compact(const nlohmann::ordered_json& v) {
  if (v.is_object()) {
    std::string s = "{";
    // Keys go through the JSON library's dump as well, so quotes and other special characters in
    // them are escaped.
    for (auto it = v.begin(); it != v.end(); ++it)
      s += (it == v.begin() ? "" : ", ") + nlohmann::ordered_json(it.key()).dump() + ": " + Compact(it.value());
    return s + "}";
  }
  if (v.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Compact(v[i]);
    return s + "]";
  }
  return v.dump();
}

// A level: its plain fields together on a line, arrays of records one record a line (the points
// on one line), each in the order the file has them.
std::string Level(const nlohmann::ordered_json& level) {
  if (!level.is_object()) return "  " + Compact(level);
  std::string s = "  {\n";
  std::string plain;
  bool first = true;
  auto group = [&](const std::string& text) {
    s += (first ? "" : ",\n") + text;
    first = false;
  };
  // Plain fields pile up until an array or object comes, then go out as one line. Those that
  // follow an array start a new line, which keeps the file's key order.
  auto flush = [&] {
    if (!plain.empty()) group("    " + plain);
    plain.clear();
  };
  for (auto it = level.begin(); it != level.end(); ++it) {
    const std::string key = nlohmann::ordered_json(it.key()).dump() + ": ";
    const nlohmann::ordered_json& v = it.value();
    if (!v.is_array() && !v.is_object()) {
      plain += (plain.empty() ? "" : ", ") + key + v.dump();
      continue;
    }
    flush();
    // Judged by the first element alone: bricks get a line each, while points, empty arrays and
    // arrays of plain values stay on one line.
    if (v.is_array() && !v.empty() && v[0].is_object() && it.key() != "points") {
      std::string lines;
      for (size_t i = 0; i < v.size(); ++i) lines += (i ? ",\n" : "") + std::string("      ") + Compact(v[i]);
      group("    " + key + "[\n" + lines + "\n    ]");
    } else {
      group("    " + key + Compact(v));
    }
  }
  flush();
  return s + "\n  }";
}

std::vector<std::string> MissingFields(const nlohmann::ordered_json& level) {
  std::vector<std::string> missing;
  // A field set to null counts as missing, just like one that isn't there.
  for (const std::string& field : LevelFile::Fields())
    if (!level.contains(field) || level[field].is_null()) missing.push_back(field);
  return missing;
}

}  // namespace

const std::vector<std::string>& LevelFile::Fields() {
  static const std::vector<std::string> fields = {"id", "width", "height", "woodCount", "bricks", "points"};
  return fields;
}

bool LevelFile::Read(const std::string& path, std::string* error) {
  path_ = path;
  levels_.clear();
  missing_.clear();
  std::error_code ec;
  // Asked first because on some platforms a folder opens like a file and fails only when read.
  if (std::filesystem::is_directory(path, ec)) {
    *error = "is a folder, not a level file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    *error = "cannot be read";
    return false;
  }
  std::optional<nlohmann::json> json = rt::TryParseJson(text.str(), error);
  if (!json) return false;
  ConfigJsonReader reader;
  reader.Read(*json, levels_);
  // The reader may have filled part of the list before it met the error, so the levels are
  // dropped.
  if (!reader.error.empty()) {
    *error = reader.error;
    levels_.clear();
    return false;
  }
  // Parsed a second time because the first form doesn't keep the order of keys. This text has
  // already parsed once, so exceptions are turned off.
  json_ = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  for (size_t i = 0; i < levels_.size(); ++i) missing_.push_back(MissingFields(json_[i]));
  return true;
}

// Needs an i below the number of levels. An existing "points" key keeps its place in the record.
void LevelFile::SetPoints(size_t i, const std::vector<BrickPos>& points) {
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  for (const BrickPos& p : points) cells.push_back({{"x", p.x}, {"y", p.y}});
  json_[i]["points"] = cells;
  levels_[i].points = points;
  missing_[i] = MissingFields(json_[i]);
}

std::string LevelFile::Text() const {
  std::string s = "[\n";
  for (size_t i = 0; i < json_.size(); ++i) s += Level(json_[i]) + (i + 1 < json_.size() ? ",\n" : "\n");
  return s + "]\n";
}

bool LevelFile::Write(std::string* error) const {
  const std::filesystem::path target(path_);
  const std::filesystem::path part = target.string() + ".part";
  {
    // The new text goes into a file beside the target, so a failed write leaves the old table
    // whole. The inner block closes the stream before the rename.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << Text();
    out.flush();
    if (!out) {
      *error = "cannot be written";
      std::error_code ec;
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, target, ec);
  // The message is taken before the clean-up below, which reuses ec.
  if (ec) {
    *error = "cannot be replaced: " + ec.message();
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

#pragma once
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/BrickStateConfig.h"
#include "config/DailyBonusConfig.h"
#include "config/ElementDetailConfig.h"
#include "config/ItemConfig.h"
#include "config/LevelConfig.h"
#include "config/ServerConfig.h"
#include "config/SkinConfig.h"
#include "config/StoreConfig.h"
#include "runtime/Json.h"

// Reads table records from JSON. A field that is missing (or null) keeps its default; the first
// field of the wrong type stops the read and is kept in `error`, e.g. "[3].bricks[0].x: expected
// an integer, found string". Unknown fields are ignored.
class ConfigJsonReader {
 public:
  template <typename T>
  void Field(const nlohmann::json& obj, const char* key, T& out) {
    if (!error.empty()) return;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    path_.push_back(std::string(path_.empty() ? "" : ".") + key);
    Value(*it, out);
    path_.pop_back();
  }

  void Value(const nlohmann::json& v, int& out);
  void Value(const nlohmann::json& v, float& out);
  void Value(const nlohmann::json& v, bool& out);
  void Value(const nlohmann::json& v, std::string& out);

  template <typename T>
  void Value(const nlohmann::json& v, std::vector<T>& out) {
    if (!v.is_array()) return Fail("an array", v);
    out.clear();
    out.reserve(v.size());
    for (size_t i = 0; i < v.size() && error.empty(); ++i) {
      path_.push_back("[" + std::to_string(i) + "]");
      T item{};
      Value(v[i], item);
      if (error.empty()) out.push_back(std::move(item));
      path_.pop_back();
    }
  }

  template <typename T>
  void Value(const nlohmann::json& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    T item{};
    Value(v, item);
    if (error.empty()) out = std::move(item);
  }

  // Enumerations hold the member's number; any other type is a record.
  template <typename T>
  void Value(const nlohmann::json& v, T& out) {
    if constexpr (std::is_enum_v<T>) {
      int n = static_cast<int>(out);
      Value(v, n);
      if (error.empty()) out = static_cast<T>(n);
    } else {
      if (!v.is_object()) return Fail("an object", v);
      ReadFields(*this, v, out);
    }
  }

  // Value() for a whole table; a fault the library throws becomes the error too.
  template <typename T>
  void Read(const nlohmann::json& v, T& out) {
    try {
      Value(v, out);
    } catch (const nlohmann::json::exception& e) {
      if (error.empty()) error = Where() + ": " + e.what();
    }
  }

  std::string error;

 private:
  std::string Where() const;
  void Fail(const char* expected, const nlohmann::json& found);
  std::vector<std::string> path_;
};

void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, BrickPos& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, BrickConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, LevelConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, ElementDetailConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, BrickStateConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, SkinConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, DailyBonusConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, PropConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, StoreConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, ServerHttpConfig& c);
void ReadFields(ConfigJsonReader& r, const nlohmann::json& j, ServerConfig& c);

// Parses a whole table text into `out`. On failure `out` is left untouched and `error` says why.
template <typename T>
bool ParseConfigTable(const std::string& text, T& out, std::string& error) {
  std::optional<nlohmann::json> j = rt::TryParseJson(text, &error);
  if (!j) return false;
  ConfigJsonReader r;
  T value{};
  r.Read(*j, value);
  if (!r.error.empty()) {
    error = r.error;
    return false;
  }
  out = std::move(value);
  return true;
}

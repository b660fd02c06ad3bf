/*
 * Turns parsed JSON into the typed records of the config tables, refusing values of the wrong kind
 * rather than converting them. Each ReadFields overload ties a record's JSON keys to its members
 * through Field, which calls the matching Value; for nested records and lists Value leads back to
 * ReadFields. The reader carries the path and the first error through this recursion, and once an
 * error is set the remaining Field calls do nothing.
 */
#include "config/ConfigJson.h"

#include <cstdint>
#include <limits>

using nlohmann::json;

namespace {
// Integers are tested first because is_number is true for them as well.
std::string KindOf(const json& v) {
  if (v.is_number_integer()) return "an integer";
  if (v.is_number()) return "a fractional number";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}
}  // namespace

// The pieces bring their own separators: "[3]", ".bricks", "[0]" and ".x" join to
// "[3].bricks[0].x". An empty path means the fault lies in the outermost value.
std::string ConfigJsonReader::Where() const {
  std::string where;
  for (auto& p : path_) where += p;
  return where.empty() ? std::string("the table") : where;
}

void ConfigJsonReader::Fail(const char* expected, const json& found) {
  // Has to run before Field or the list reader pops its piece, or the path would name the parent.
  error = Where() + ": expected " + expected + ", found " + KindOf(found);
}

void ConfigJsonReader::Value(const json& v, int& out) {
  // Unsigned comes first because is_number_integer is true for it too. Read as int64,
  // 18446744073709551615 would turn into -1 and pass the range check below; here it fails, as does
  // 3000000000.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return Fail("a 32-bit integer", v);
    out = static_cast<int>(n);
  } else if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return Fail("a 32-bit integer", v);
    out = static_cast<int>(n);
  } else {
    // Also reached by 3.0, which JSON parsing stores as a floating-point number.
    Fail("an integer", v);
  }
}

void ConfigJsonReader::Value(const json& v, float& out) {
  // Whole numbers are accepted for a float, so 2 and 2.0 both work.
  if (!v.is_number()) return Fail("a number", v);
  std::optional<float> f = rt::JsonAs<float>(v);
  if (!f) return Fail("a number within the range of a float", v);
  out = *f;
}

void ConfigJsonReader::Value(const json& v, bool& out) {
  // 0 and 1 are refused; the table must say true or false.
  if (!v.is_boolean()) return Fail("a boolean", v);
  out = v.get<bool>();
}

void ConfigJsonReader::Value(const json& v, std::string& out) {
  if (!v.is_string()) return Fail("a string", v);
  out = v.get<std::string>();
}

void ReadFields(ConfigJsonReader& r, const json& j, BrickPos& c) {
  r.Field(j, "x", c.x);
  r.Field(j, "y", c.y);
}

void ReadFields(ConfigJsonReader& r, const json& j, BrickConfig& c) {
  r.Field(j, "x", c.x);
  r.Field(j, "y", c.y);
  r.Field(j, "id", c.id);
  r.Field(j, "f", c.f);
}

void ReadFields(ConfigJsonReader& r, const json& j, LevelConfig& c) {
  r.Field(j, "id", c.id);
  r.Field(j, "width", c.width);
  r.Field(j, "height", c.height);
  r.Field(j, "woodCount", c.woodCount);
  // Each entry of the list is read by the BrickConfig overload above, with its index in the error
  // path.
  r.Field(j, "bricks", c.bricks);
  r.Field(j, "points", c.points);
}

void ReadFields(ConfigJsonReader& r, const json& j, ElementDetailConfig& c) {
  r.Field(j, "id", c.id);
  r.Field(j, "type", c.type);
  r.Field(j, "image", c.image);
  r.Field(j, "levelImage", c.levelImage);
  r.Field(j, "rotation", c.rotation);
  // The key is a C++ keyword, hence the underscore in the member's name.
  r.Field(j, "union", c.union_);
  r.Field(j, "width", c.width);
  r.Field(j, "height", c.height);
  r.Field(j, "flip", c.flip);
  r.Field(j, "production", c.production);
  r.Field(j, "overlap", c.overlap);
  r.Field(j, "offset", c.offset);
}

void ReadFields(ConfigJsonReader& r, const json& j, BrickStateConfig& c) {
  r.Field(j, "id", c.id);
  r.Field(j, "type", c.type);
  r.Field(j, "image", c.image);
}

void ReadFields(ConfigJsonReader& r, const json& j, SkinConfig& c) {
  r.Field(j, "id", c.id);
  r.Field(j, "image", c.image);
  r.Field(j, "price", c.price);
  r.Field(j, "type", c.type);
  r.Field(j, "name", c.name);
  r.Field(j, "enName", c.enName);
  r.Field(j, "itemType", c.itemType);
  r.Field(j, "tailColor", c.tailColor);
  r.Field(j, "color", c.color);
}

void ReadFields(ConfigJsonReader& r, const json& j, DailyBonusConfig& c) {
  r.Field(j, "id", c.id);
  r.Field(j, "type", c.type);
  r.Field(j, "count", c.count);
  r.Field(j, "extra", c.extra);
  r.Field(j, "image", c.image);
}

void ReadFields(ConfigJsonReader& r, const json& j, PropConfig& c) {
  // Items carry no id; GetPropItemConfig finds them by this type.
  r.Field(j, "type", c.type);
  r.Field(j, "image", c.image);
  r.Field(j, "unlockLevel", c.unlockLevel);
  r.Field(j, "desc", c.desc);
}

void ReadFields(ConfigJsonReader& r, const json& j, StoreConfig& c) {
  r.Field(j, "id", c.id);
  r.Field(j, "type", c.type);
  r.Field(j, "count", c.count);
  r.Field(j, "price", c.price);
  r.Field(j, "image", c.image);
  r.Field(j, "popular", c.popular);
  r.Field(j, "name", c.name);
}

void ReadFields(ConfigJsonReader& r, const json& j, ServerHttpConfig& c) {
  r.Field(j, "url", c.url);
  r.Field(j, "port", c.port);
  r.Field(j, "secret", c.secret);
}

void ReadFields(ConfigJsonReader& r, const json& j, ServerConfig& c) {
  // Each of the four is an object read by the ServerHttpConfig overload; one that is absent keeps
  // its default values.
  r.Field(j, "debug", c.debug);
  r.Field(j, "release", c.release);
  r.Field(j, "local", c.local);
  r.Field(j, "localprod", c.localprod);
}

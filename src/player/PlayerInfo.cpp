/*
 * Writes the player record as JSON and reads it back, keeping as much as possible of a damaged
 * one. VisitFields holds the one list of stored names, which ToJson and FromJson both walk.
 * Reading starts from a default record and replaces the fields that are present and fit; misfits
 * are described in problems, and lossy is set when stored data had to be left out. Only text that
 * is not JSON, or not an object at the top, gives no record at all.
 */
#include "player/PlayerInfo.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "runtime/Json.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct NamedItemType {
  ItemType type;
  const char* name;
};
// These names are the keys of stored maps, looked up in both directions. Changing one makes the
// reader leave out entries saved under the old name; a type missing here is stored by its number.
constexpr NamedItemType kItemTypeNames[] = {
    {ItemType::NONE, "NONE"},
    {ItemType::DIAMOND, "DIAMOND"},
    {ItemType::SKIN, "SKIN"},
    {ItemType::EGG_SKIN, "EGG_SKIN"},
    {ItemType::WALL_SKIN, "WALL_SKIN"},
    {ItemType::BOX, "BOX"},
    {ItemType::ENERGY, "ENERGY"},
    {ItemType::COINS, "COINS"},
    {ItemType::UNLIMITED_ENERGY, "UNLIMITED_ENERGY"},
    {ItemType::FORKLIFT, "FORKLIFT"},
    {ItemType::UNCLEAR, "UNCLEAR"},
    {ItemType::SHOCKWAVE, "SHOCKWAVE"},
    {ItemType::HAMMER, "HAMMER"},
    {ItemType::STEELPLATE, "STEELPLATE"},
    {ItemType::GIFTBOX, "GIFTBOX"},
    {ItemType::GOLD_AIM, "GOLD_AIM"},
    {ItemType::HINT, "HINT"},
    {ItemType::REMEMBER, "REMEMBER"},
    {ItemType::MAGNET, "MAGNET"},
    {ItemType::SHIELD, "SHIELD"},
    {ItemType::FIRE_BALL, "FIRE_BALL"},
    {ItemType::ICE_BALL, "ICE_BALL"},
    {ItemType::THUNDER_BALL, "THUNDER_BALL"},
    {ItemType::GHOST_BALL, "GHOST_BALL"},
    {ItemType::WAVE_BALL, "WAVE_BALL"},
    {ItemType::STEP_BACK, "STEP_BACK"},
};

std::optional<int32_t> ParseInt32(std::string_view s) {
  int32_t v = 0;
  // The whole text must be a number: "12" and "-3" pass, while "", "12a", "+5" and " 5" do not.
  // 2147483648 is refused as well, because from_chars reports the overflow.
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Field visitor: one list gives the stored names and their order to both the writer and the reader.
template <typename P, typename V>
void VisitFields(P& p, V&& v) {
  // The text is the stored key, separate from the C++ member name. A field left out of this list
  // is neither saved nor loaded, and a key taken out of it turns up as an unknown field in records
  // that still have it. P is const when writing and mutable when reading, so the same list serves
  // both.
  v("level", p.level);
  v("diamonds", p.diamonds);
  v("interstitialAdCount", p.interstitialAdCount);
  v("rewardedAdCount", p.rewardedAdCount);
  v("createDt", p.createDt);
  v("currentKeyCount", p.currentKeyCount);
  v("keyCollectedMap", p.keyCollectedMap);
  v("itemMap", p.itemMap);
  v("randomSkinCount", p.randomSkinCount);
  v("randomSkin2Count", p.randomSkin2Count);
  v("skinGuided", p.skinGuided);
  v("lastWheelTime", p.lastWheelTime);
  v("allSkinMap", p.allSkinMap);
  v("skinTimeMap", p.skinTimeMap);
  v("currentSkinMap", p.currentSkinMap);
  v("levelCountMap", p.levelCountMap);
  v("starCountMap", p.starCountMap);
  v("clickedSkin", p.clickedSkin);
  v("clickedEggSkin", p.clickedEggSkin);
  v("abTest", p.abTest);
  v("rated", p.rated);
  v("playerName", p.playerName);
  v("playerEmail", p.playerEmail);
  v("playerId", p.playerId);
  v("token", p.token);
  v("fbId", p.fbId);
  v("likedMap", p.likedMap);
  v("playedChallengeList", p.playedChallengeList);
  // The spelling of this key is part of the stored format; with another one, the value in existing
  // records would no longer be found.
  v("clamedBindFBReward", p.clamedBindFBReward);
  v("darkMode", p.darkMode);
  v("itemUseDict", p.itemUseDict);
  v("clickedBalloonSkin", p.clickedBalloonSkin);
  v("lastClaimDailyBonusId", p.lastClaimDailyBonusId);
  v("lastClaimDailyBonusTime", p.lastClaimDailyBonusTime);
  v("levelStarMap", p.levelStarMap);
  v("energyCount", p.energyCount);
  v("unlimitedEnergyEndTime", p.unlimitedEnergyEndTime);
  v("lastAddEnergyTime", p.lastAddEnergyTime);
  v("starCount", p.starCount);
  v("trySkinDict", p.trySkinDict);
  v("skipLevels", p.skipLevels);
}

// ---- writing

std::string KeyText(int k) { return std::to_string(k); }
std::string KeyText(ItemType k) { return ItemTypeName(k); }

ordered_json ToJ(int32_t v) { return v; }
ordered_json ToJ(int64_t v) { return v; }
ordered_json ToJ(bool v) { return v; }
ordered_json ToJ(const std::string& v) { return v; }
// Declared before the definitions because the containers nest. Argument lookup does not search
// this namespace for standard types, so a map of vectors compiles only if the vector overload is
// already known where the map one is defined.
template <typename T>
ordered_json ToJ(const std::optional<T>& v);
template <typename K, typename T>
ordered_json ToJ(const std::map<K, T>& m);
template <typename T>
ordered_json ToJ(const std::vector<T>& list);

template <typename T>
ordered_json ToJ(const std::optional<T>& v) {
  // An empty optional is written as null instead of being dropped, and Read turns null back into
  // an empty one.
  return v ? ToJ(*v) : ordered_json(nullptr);
}
template <typename K, typename T>
ordered_json ToJ(const std::map<K, T>& m) {
  ordered_json out = ordered_json::object();
  // JSON keys are texts, so an int key 7 becomes "7" and an item type becomes its name; Key
  // reverses this when reading.
  for (const auto& [k, v] : m) out[KeyText(k)] = ToJ(v);
  return out;
}
template <typename T>
ordered_json ToJ(const std::vector<T>& list) {
  ordered_json out = ordered_json::array();
  for (const auto& v : list) out.push_back(ToJ(v));
  return out;
}

// ---- reading

std::string Shown(std::string_view key) {
  constexpr size_t kMax = 32;
  // Keeps long stored keys from swelling the messages: a key of 40 characters shows its first 32
  // and "...".
  return key.size() <= kMax ? std::string(key) : std::string(key.substr(0, kMax)) + "...";
}

class Reader {
 public:
  // Holds references to the caller's list and flag, so both must outlive the reader.
  Reader(std::vector<std::string>& problems, bool& lossy) : problems_(problems), lossy_(lossy) {}

  // Each Read leaves `out` untouched and reports when the value does not fit.
  bool Read(const json& j, int32_t& out, const std::string& path) {
    auto v = Integer(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!v) return Fail(j, "a 32-bit integer", path);
    out = static_cast<int32_t>(*v);
    return true;
  }
  bool Read(const json& j, int64_t& out, const std::string& path) {
    auto v = Integer(j, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (!v) return Fail(j, "a 64-bit integer", path);
    out = *v;
    return true;
  }
  bool Read(const json& j, bool& out, const std::string& path) {
    if (!j.is_boolean()) return Fail(j, "true or false", path);
    out = j.get<bool>();
    return true;
  }
  bool Read(const json& j, std::string& out, const std::string& path) {
    if (!j.is_string()) return Fail(j, "a text", path);
    out = j.get<std::string>();
    return true;
  }
  template <typename T>
  bool Read(const json& j, std::optional<T>& out, const std::string& path) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    // Read into a separate value first, so a failure leaves the old content of the optional in
    // place.
    T value{};
    if (!Read(j, value, path)) return false;
    out = std::move(value);
    return true;
  }
  // A null inner map reads as an empty one. Entries that do not fit are left out.
  template <typename K, typename T>
  bool Read(const json& j, std::map<K, T>& out, const std::string& path) {
    if (j.is_null()) {
      out.clear();
      return true;
    }
    if (!j.is_object()) return Fail(j, "an object", path);
    // Collected apart and moved in at the end, so the stored map replaces the defaults instead of
    // mixing with them.
    std::map<K, T> built;
    for (const auto& [keyText, value] : j.items()) {
      K key{};
      if (!Key(keyText, key)) {
        Problem(path + ": key \"" + Shown(keyText) + "\" is not " + KeyKind(key) + ", entry left out", true);
        continue;
      }
      T item{};
      // The inner Read has already reported a value that does not fit, so the entry is simply
      // skipped: {"3": 2, "4": "x"} read as int to int gives just 3 with 2.
      if (Read(value, item, path + "." + Shown(keyText))) built[key] = std::move(item);
    }
    out = std::move(built);
    return true;
  }
  template <typename T>
  bool Read(const json& j, std::vector<T>& out, const std::string& path) {
    if (!j.is_array()) return Fail(j, "an array", path);
    std::vector<T> built;
    for (size_t i = 0; i < j.size(); ++i) {
      T item{};
      // A skipped element leaves no gap: [1, "x", 3] read as integers becomes 1, 3. The reported
      // path still uses the stored index, here [1].
      if (Read(j[i], item, path + "[" + std::to_string(i) + "]")) built.push_back(std::move(item));
    }
    out = std::move(built);
    return true;
  }

  // dropped means that stored data is missing from the result. One such report sets lossy, and
  // nothing in the reader clears it again.
  void Problem(std::string text, bool dropped) {
    problems_.push_back(std::move(text));
    if (dropped) lossy_ = true;
  }

 private:
  template <typename I>
  static std::optional<I> Integer(const json& j, I lo, I hi) {
    // The library counts unsigned numbers as integers too, so they are excluded here and get their
    // own branch. There a value above the int64_t range can be compared without first being turned
    // negative by a cast.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      int64_t v = j.get<int64_t>();
      if (v >= static_cast<int64_t>(lo) && v <= static_cast<int64_t>(hi)) return static_cast<I>(v);
    } else if (j.is_number_unsigned()) {
      uint64_t v = j.get<uint64_t>();
      if (v <= static_cast<uint64_t>(hi)) return static_cast<I>(v);
    } else if (j.is_number_float()) {
      // A whole number written with a fraction part ("5.0") is still that number.
      double d = j.get<double>();
      // The upper test uses -lo, which is 2^31 or 2^63 and exact as a double, whereas the largest
      // int64_t would round up to 2^63 and let a value through that the cast cannot hold. 5.0
      // gives 5; 5.5 is refused, and so is 2147483648.0 for a 32-bit field.
      if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) && d < -static_cast<double>(lo))
        return static_cast<I>(d);
    }
    return std::nullopt;
  }

  // A null in a field that cannot take one is reported but does not set lossy, since it carries no
  // data to lose.
  bool Fail(const json& j, const char* expected, const std::string& path) {
    // Only the kind of value is named, never the value.
    Problem(path + ": expected " + expected + ", found " + j.type_name() + "; default kept", !j.is_null());
    return false;
  }

  static bool Key(const std::string& text, int& out) {
    auto v = ParseInt32(text);
    if (v) out = *v;
    return v.has_value();
  }
  static bool Key(const std::string& text, ItemType& out) {
    auto v = ItemTypeFromName(text);
    if (v) out = *v;
    return v.has_value();
  }
  // The argument only selects the overload by key type; its value is not used.
  static const char* KeyKind(int) { return "a decimal number"; }
  static const char* KeyKind(ItemType) { return "an item type"; }

  std::vector<std::string>& problems_;
  bool& lossy_;
};

}  // namespace

std::string ItemTypeName(ItemType type) {
  for (const auto& n : kItemTypeNames)
    if (n.type == type) return n.name;
  // A type without a name is stored as its number, which ItemTypeFromName accepts, so it survives
  // saving and loading.
  return std::to_string(static_cast<int>(type));
}

std::optional<ItemType> ItemTypeFromName(std::string_view name) {
  for (const auto& n : kItemTypeNames)
    if (name == n.name) return n.type;
  // Any 32-bit number is accepted, even one without a listed name. A listed type stored by number
  // is read too, and is written under its name the next time.
  if (auto v = ParseInt32(name)) return static_cast<ItemType>(*v);
  return std::nullopt;
}

std::string PlayerInfo::ToJson() const {
  // The ordered kind keeps the fields in the order of VisitFields; plain json would sort them by
  // name.
  ordered_json out = ordered_json::object();
  VisitFields(*this, [&](const char* name, const auto& value) { out[name] = ToJ(value); });
  // A name with broken UTF-8 must not stop the record from being written.
  return out.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

PlayerInfo::ParseResult PlayerInfo::FromJson(std::string_view text) {
  ParseResult result;
  std::optional<json> parsed = rt::TryParseJson(text, &result.error);
  // The error text was filled in by the parser, and info stays unset.
  if (!parsed) return result;
  if (!parsed->is_object()) {
    result.error = std::string("the record is ") + parsed->type_name() + ", not an object";
    return result;
  }
  const json& doc = *parsed;

  PlayerInfo info;
  Reader reader(result.problems, result.lossy);
  std::set<std::string> known;
  VisitFields(info, [&](const char* name, auto& field) {
    // Noted before the lookup, so known ends up with the full list of names for the check below,
    // whether or not the record has them.
    known.insert(name);
    auto it = doc.find(name);
    // A missing field keeps its default without a report, so a record saved before the field
    // existed loads cleanly.
    if (it == doc.end()) return;
    reader.Read(*it, field, name);
  });
  // Unknown fields count as lost because ToJson would not write them back: saving this result over
  // the old record would erase them.
  for (const auto& [key, value] : doc.items())
    if (!known.count(key)) reader.Problem("unknown field \"" + Shown(key) + "\" left out", true);
  // Set even when there were problems, so a caller has to look at problems and lossy to tell a
  // full read from a partial one.
  result.info = std::move(info);
  return result;
}

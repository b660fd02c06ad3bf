/*
 * Checks the asset folder against the source text and the JSON tables, without starting the game.
 * Helpers collect the picture names per atlas, the sprite names in the tables and the text of each
 * source file; the tests then compare these sets in both directions, so a name without a file
 * fails and so does a file without a name. References in code are found by regular expressions, so
 * only names written as string literals are seen, and names built at run time are covered by a
 * list of families. The lookups use file names without their extension.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = CORVALE_SOURCE_DIR;
// Built from kSource, so it has to stay below it: constants in one source file are initialised
// from top to bottom.
const fs::path kAssets = kSource / "assets" / "Corvale";
const char* kAtlases[] = {"SquareUI", "UI", "SkinsUI"};

// A file that cannot be opened gives an empty string, which the JSON parser then rejects; no
// exception is thrown here.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every source file of the game, as one text per file.
std::vector<std::string> Sources() {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(kSource / "src")) {
    auto ext = e.path().extension();
    if (ext == ".cpp" || ext == ".h") out.push_back(Read(e.path()));
  }
  return out;
}

// Picture names per atlas, from the files.
std::map<std::string, std::set<std::string>> Pictures() {
  std::map<std::string, std::set<std::string>> m;
  for (const char* atlas : kAtlases)
    for (auto& e : fs::directory_iterator(kAssets / atlas)) {
      auto ext = e.path().extension();
      // Names go in without their extension, so an .svg and a .png of the same name in one atlas
      // count as one picture.
      if (ext == ".svg" || ext == ".png") m[atlas].insert(e.path().stem().string());
    }
  return m;
}

// Sprite names the tables refer to, with the table they come from.
std::vector<std::pair<std::string, std::string>> TableSprites() {
  std::vector<std::pair<std::string, std::string>> out;
  // Collects the named fields of each record. A field that is missing, not a string or empty is
  // passed over, since a record need not have a picture.
  auto table = [&](const char* file, std::initializer_list<const char*> fields) {
    // The last argument turns off parse exceptions: bad text gives a discarded value, which is not
    // an array, and the table then adds nothing.
    auto j = nlohmann::json::parse(Read(kAssets / "Config" / file), nullptr, false);
    if (!j.is_array()) return;
    for (auto& rec : j)
      for (const char* f : fields)
        if (rec.contains(f) && rec[f].is_string() && !rec[f].get<std::string>().empty())
          out.push_back({file, rec[f].get<std::string>()});
  };
  table("WormConfigs.json", {"image", "levelImage"});
  table("SkinConfigs.json", {"image"});
  table("Skin2Configs.json", {"image"});
  table("ItemConfigs.json", {"image"});
  table("StoreConfigs.json", {"image"});
  table("StoreItemConfigs.json", {"image"});
  table("StateConfigs.json", {"image"});
  table("DailyBonusConfigs.json", {"image"});
  return out;
}

// The tables hold a bare sprite name with no atlas, so a match in any of them is enough.
bool InAnyAtlas(const std::map<std::string, std::set<std::string>>& pics, const std::string& name) {
  for (auto& [atlas, names] : pics)
    if (names.count(name)) return true;
  return false;
}

// Picture families whose names the code builds from a skin id or a frame number.
const std::regex kFamilies(
    R"(^(element_sheep|element_sheepfall|element_wolf)\d+_\d+$|^(element_sheepdrop_|element_wolfdrop_|fight_|skin_|wolf_skin_)\d+$|^btn_[a-z]+_pressed$)");

}  // namespace

TEST(AssetCheck, EveryPictureRasterises) {
  for (const char* atlas : kAtlases)
    for (auto& e : fs::directory_iterator(kAssets / atlas)) {
      auto ext = e.path().extension();
      if (ext != ".svg" && ext != ".png") continue;
      SDL_RWops* rw = SDL_RWFromFile(e.path().c_str(), "rb");
      ASSERT_NE(rw, nullptr) << e.path();
      // Neither call closes the stream: the SVG loader has no option for it and the 0 tells
      // IMG_Load_RW to leave it open. The single SDL_RWclose below therefore serves both kinds.
      SDL_Surface* s = ext == ".svg" ? IMG_LoadSizedSVG_RW(rw, 64, 64) : IMG_Load_RW(rw, 0);
      SDL_RWclose(rw);
      EXPECT_NE(s, nullptr) << e.path() << ": " << IMG_GetError();
      if (s) SDL_FreeSurface(s);
    }
}

// Code is checked more strictly than the tables: a literal pair names its atlas, so the sprite has
// to be in that very one.
TEST(AssetCheck, EverySpriteAndSoundReferredToExists) {
  auto pics = Pictures();
  for (auto& [table, name] : TableSprites()) EXPECT_TRUE(InAnyAtlas(pics, name)) << table << " names " << name;

  // Literal (atlas, sprite) pairs in the code.
  const std::regex pair(R"re("(?:Corvale/)?(SquareUI|UI|SkinsUI)"\s*,\s*"([A-Za-z0-9_]+)"\s*[,)])re");
  // Only a key written as a literal right after the bracket is caught; PlayMusic\w* also takes in
  // PlayMusicByKey. A key held in a variable is not seen.
  const std::regex sound(
      R"re((?:PlaySound|PlayEffectByKey|PlayAudio|PlayMusic\w*|StopEffectByKey)\(\s*"([A-Za-z0-9_]+)")re");
  std::set<std::string> sounds;
  for (auto& e : fs::directory_iterator(kAssets / "Sounds")) sounds.insert(e.path().stem().string());
  for (const std::string& src : Sources()) {
    for (std::sregex_iterator it(src.begin(), src.end(), pair), end; it != end; ++it)
      EXPECT_TRUE(pics[(*it)[1]].count((*it)[2])) << "code names " << (*it)[1] << "/" << (*it)[2];
    for (std::sregex_iterator it(src.begin(), src.end(), sound), end; it != end; ++it)
      EXPECT_TRUE(sounds.count((*it)[1])) << "code plays the missing sound " << (*it)[1];
  }
}

TEST(AssetCheck, NoFileIsUnused) {
  // A picture is used when the tables name it, the code holds its name as a text, or it belongs to
  // a family the code builds names for.
  std::set<std::string> used;
  for (auto& [table, name] : TableSprites()) used.insert(name);
  // The whole literal must consist of letters, digits and underscores. "button" counts as a use,
  // while "Sounds/bg" does not because of its slash. What the literal is used for plays no part.
  const std::regex literal(R"re("([A-Za-z0-9_]+)")re");
  for (const std::string& src : Sources())
    for (std::sregex_iterator it(src.begin(), src.end(), literal), end; it != end; ++it) used.insert((*it)[1]);
  for (auto& [atlas, names] : Pictures())
    for (const std::string& name : names)
      EXPECT_TRUE(used.count(name) || std::regex_match(name, kFamilies)) << atlas << "/" << name << " is never used";
  // Sounds have no families, so each file's name must appear in full as a literal or in a table.
  for (auto& e : fs::directory_iterator(kAssets / "Sounds"))
    EXPECT_TRUE(used.count(e.path().stem().string())) << "Sounds/" << e.path().filename().string() << " is never used";
}

TEST(AssetCheck, EveryTextKeyTheCodeAsksForHasAnEnglishText) {
  // A key without a text shows up on screen as the key itself.
  auto english = nlohmann::json::parse(Read(kAssets / "Localization" / "en.json"), nullptr, false);
  ASSERT_TRUE(english.is_object());
  const std::regex key(R"re(Localization::(?:Get|Format)\(\s*"([A-Za-z0-9_]+)"\s*[,)])re");
  // Counts the keys found, so the test cannot pass merely because the pattern no longer matches
  // the way the code asks for texts.
  int keys = 0;
  for (const std::string& src : Sources())
    for (std::sregex_iterator it(src.begin(), src.end(), key), end; it != end; ++it, ++keys)
      EXPECT_TRUE(english.contains((*it)[1].str())) << "no English text for the key " << (*it)[1];
  EXPECT_GT(keys, 0);
}

#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

// One table's text and the file it came from (for messages).
struct ConfigText {
  std::string file;
  std::string text;
};

// Where ConfigMan reads its tables from. `read` gets a table path such as "Config/WormConfigs" and
// returns its text, or nothing when there is no such table; `where` names the place in messages.
struct ConfigSource {
  std::string where;
  std::function<std::optional<ConfigText>(const std::string& tablePath)> read;

  // The shipped resources: the assets folder + prefix + path (.json or .txt found too).
  static ConfigSource Resources(std::string prefix);
  // A folder: dir/path, dir/path.json or dir/path.txt.
  static ConfigSource Folder(std::filesystem::path dir);
  // Texts in memory, keyed by table path.
  static ConfigSource Memory(std::map<std::string, std::string> texts);
};

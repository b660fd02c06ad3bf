#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/LevelConfig.h"

// A level table file (a JSON array of level records) for the levels tool: read with each level's
// missing fields named, its points replaced, and written back in the style of the built-in tables
// (the level's plain fields on one line, a brick a line, the points on one line) with every key
// kept in its order.
class LevelFile {
 public:
  // The fields every level of a level file carries.
  static const std::vector<std::string>& Fields();

  // False, with the reason, for a folder, an unreadable file, bad JSON or a field of the wrong type.
  bool Read(const std::string& path, std::string* error);

  const std::string& path() const { return path_; }
  const std::vector<LevelConfig>& levels() const { return levels_; }
  // The fields of Fields() level i lacks, in that order; empty when it has them all.
  const std::vector<std::string>& Missing(size_t i) const { return missing_[i]; }

  // Replaces level i's points (adds them after its last field when it has none).
  void SetPoints(size_t i, const std::vector<BrickPos>& points);
  // The table as text, in the built-in tables' style.
  std::string Text() const;
  // Writes Text() over the file, through a new file renamed into place.
  bool Write(std::string* error) const;

 private:
  std::string path_;
  nlohmann::ordered_json json_;
  std::vector<LevelConfig> levels_;
  std::vector<std::vector<std::string>> missing_;
};

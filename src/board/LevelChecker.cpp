#include "board/LevelChecker.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "board/LevelRunner.h"
#include "config/ConfigJson.h"
#include "config/ConfigMan.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

namespace {

constexpr int kMaxBoard = 24;

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : "; ") + p;
  return s;
}

int Tally(int passed, int failed, std::ostream& out) {
  out << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace

std::vector<std::string> LevelChecker::Check(const LevelConfig& level, int position) {
  std::vector<std::string> faults;
  if (position > 0 && level.id != position)
    faults.push_back("id " + std::to_string(level.id) + " stands at place " + std::to_string(position));
  if (level.width < 1 || level.width > kMaxBoard || level.height < 1 || level.height > kMaxBoard)
    faults.push_back("board " + std::to_string(level.width) + "x" + std::to_string(level.height) + " is not within 1..24");

  ConfigMan* cm = ConfigMan::Instance();
  for (const BrickConfig& b : level.bricks) {
    if (!cm->GetElementDetailConfig(b.id))
      faults.push_back("brick at " + Cell(b.x, b.y) + " names unknown element kind " + std::to_string(b.id));
    if (b.x < 0 || b.x >= level.width || b.y < 0 || b.y >= level.height)
      faults.push_back("brick of kind " + std::to_string(b.id) + " at " + Cell(b.x, b.y) + " is off the board");
  }
  const size_t points = level.points ? level.points->size() : 0;
  if (level.woodCount < static_cast<int>(points))
    faults.push_back("woodCount " + std::to_string(level.woodCount) + " is below the " + std::to_string(points) +
                     " solution stakes");
  // A level that is not well formed is not played.
  if (!faults.empty()) return faults;

  LevelRunner::Result solved = LevelRunner::RunSolution(level);
  if (!solved.finished)
    faults.push_back("the run with its solution does not end");
  else if (!solved.error.empty())
    faults.push_back("solution: " + solved.error + (solved.won ? "" : "; loses with its solution"));
  else if (!solved.won)
    faults.push_back("loses with its solution");

  LevelRunner::Result open = LevelRunner::Run(level, {});
  if (!open.finished)
    faults.push_back("the run with no stakes does not end");
  else if (open.won)
    faults.push_back("wins with no stakes");
  return faults;
}

int LevelChecker::CheckLevels(const std::vector<LevelConfig>& levels, bool positional, std::ostream& out) {
  int passed = 0, failed = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    std::vector<std::string> faults = Check(levels[i], positional ? static_cast<int>(i) + 1 : 0);
    out << "level " << levels[i].id << (faults.empty() ? " ok" : " FAILED: " + Join(faults)) << "\n";
    out.flush();
    (faults.empty() ? passed : failed)++;
  }
  Tally(passed, failed, out);
  return failed;
}

int LevelChecker::CheckBuiltIn(std::ostream& out) {
  const std::vector<LevelConfig>& levels = ConfigMan::Instance()->levelConfigs;
  if (levels.empty()) {
    out << "there are no built-in levels\n";
    return Tally(0, 1, out);
  }
  return CheckLevels(levels, true, out) == 0 ? 0 : 1;
}

int LevelChecker::CheckFiles(const std::vector<std::string>& files, std::ostream& out) {
  std::vector<LevelConfig> all;
  int broken = 0;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<LevelConfig> levels;
    std::string error;
    if (!in) {
      error = "cannot be read";
    } else {
      std::ostringstream text;
      text << in.rdbuf();
      ParseConfigTable(text.str(), levels, error);
    }
    if (!error.empty()) {
      out << file << " FAILED: " << error << "\n";
      ++broken;
      continue;
    }
    all.insert(all.end(), levels.begin(), levels.end());
  }
  int passed = 0, failed = broken;
  for (const LevelConfig& level : all) {
    std::vector<std::string> faults = Check(level);
    out << "level " << level.id << (faults.empty() ? " ok" : " FAILED: " + Join(faults)) << "\n";
    out.flush();
    (faults.empty() ? passed : failed)++;
  }
  return Tally(passed, failed, out);
}

int LevelChecker::Command(const std::vector<std::string>& files, std::ostream& out) {
  // Losing runs are booked like any lost level; keep them (and their analytics) out of the
  // player's data folder.
  const std::filesystem::path previous = rt::Storage::IsOpen() ? rt::Storage::FilePath() : std::filesystem::path();
  const std::filesystem::path previousDir = rt::Paths::DataDir();
  std::string pattern = (std::filesystem::temp_directory_path() / "corvale-levels-XXXXXX").string();
  const bool scratch = mkdtemp(pattern.data()) != nullptr;
  if (scratch) {
    rt::Storage::Close();
    rt::Paths::SetDataDir(pattern);
    rt::Storage::Open(std::filesystem::path(pattern) / "prefs.sqlite");
  }

  ConfigMan* cm = ConfigMan::Instance();
  cm->Reload();
  int code = files.empty() ? CheckBuiltIn(out) : CheckFiles(files, out);

  if (scratch) {
    rt::Storage::Close();
    rt::Paths::SetDataDir(previousDir);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    if (!previous.empty()) rt::Storage::Open(previous);
  }
  return code;
}

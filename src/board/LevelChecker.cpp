/*
 * Judges levels by their form and then by two rule runs: the stored solution has to win, and a run
 * with no stakes must not. Command switches to a scratch store, reloads the configuration and
 * checks either the built-in levels or the given files. Each level gets a result line on the
 * stream, and the commands return 0 only when nothing failed.
 */
#include "board/LevelChecker.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "board/LevelCommands.h"
#include "board/LevelFile.h"
#include "board/LevelRunner.h"
#include "config/ConfigMan.h"
#include "rules/LevelValidator.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

namespace {

std::string Join(const std::vector<std::string>& parts, const char* separator = "; ") {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : separator) + p;
  return s;
}

int Tally(int passed, int failed, std::ostream& out) {
  out << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace

// Returns the faults found, so an empty list means the level passed. A position of 0 or less skips
// the place test; otherwise id 7 at place 5 is a fault.
std::vector<std::string> LevelChecker::Check(const LevelConfig& level, int position) {
  std::vector<std::string> faults;
  if (position > 0 && level.id != position)
    faults.push_back("id " + std::to_string(level.id) + " stands at place " + std::to_string(position));
  const rules::KindTable kinds(ConfigMan::Instance()->wormDetailConfigs);
  for (const rules::LevelFault& f : rules::ValidateLevel(level, kinds)) faults.push_back(f.message);
  // A level that is not well formed is not played.
  if (!faults.empty()) return faults;

  // An absent solution is played as an empty one. This is then the same run as the one with no
  // stakes below, so whichever way it ends, one of the two tests reports it.
  LevelRunner::Result solved = LevelRunner::RunRules(level, level.points.value_or(std::vector<BrickPos>{}));
  if (!solved.finished)
    faults.push_back("the run with its solution does not end");
  else if (!solved.error.empty())
    faults.push_back("solution: " + solved.error + (solved.won ? "" : "; loses with its solution"));
  else if (!solved.won)
    faults.push_back("loses with its solution");

  LevelRunner::Result open = LevelRunner::RunRules(level, {});
  if (!open.finished)
    faults.push_back("the run with no stakes does not end");
  else if (open.won)
    faults.push_back("wins with no stakes");
  return faults;
}

int LevelChecker::CheckLevels(const std::vector<LevelConfig>& levels, bool positional, std::ostream& out) {
  int passed = 0, failed = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    // Places count from 1, so the level at index 0 must have id 1.
    std::vector<std::string> faults = Check(levels[i], positional ? static_cast<int>(i) + 1 : 0);
    out << "level " << levels[i].id << (faults.empty() ? " ok" : " FAILED: " + Join(faults)) << "\n";
    if (faults.empty())
      out << LevelCommands::MinimalityLine(levels[i], ConfigMan::Instance()->wormDetailConfigs) << "\n";
    // Flushed per level, so earlier results are already out while a later level is still running.
    out.flush();
    (faults.empty() ? passed : failed)++;
  }
  // Only the printed summary is wanted here; the caller gets the number of failures instead of
  // Tally's exit value.
  Tally(passed, failed, out);
  return failed;
}

int LevelChecker::CheckBuiltIn(std::ostream& out) {
  const std::vector<LevelConfig>& levels = ConfigMan::Instance()->levelConfigs;
  // An empty list would give 0 failures and so count as a pass, hence it is booked as one failure
  // here.
  if (levels.empty()) {
    out << "there are no built-in levels\n";
    return Tally(0, 1, out);
  }
  return CheckLevels(levels, true, out) == 0 ? 0 : 1;
}

int LevelChecker::CheckFiles(const std::vector<std::string>& files, std::ostream& out) {
  std::vector<LevelFile> read;
  int broken = 0;
  for (const std::string& file : files) {
    std::string error;
    // The file is read straight into a new last element, which is taken out again if reading
    // fails, so the list holds only files that were read.
    if (!read.emplace_back().Read(file, &error)) {
      out << file << " FAILED: " << error << "\n";
      read.pop_back();
      ++broken;
    }
  }
  // A file that could not be read counts as one failure: two such files and three good levels give
  // "3 passed, 2 failed" and return 1.
  int passed = 0, failed = broken;
  for (const LevelFile& f : read)
    for (size_t i = 0; i < f.levels().size(); ++i) {
      const LevelConfig& level = f.levels()[i];
      const std::vector<std::string>& missing = f.Missing(i);
      // A level with missing entries is reported by their names and not checked further, so no run
      // is made on incomplete data.
      std::vector<std::string> faults =
          missing.empty() ? Check(level) : std::vector<std::string>{"missing " + Join(missing, ", ")};
      out << "level " << level.id << (faults.empty() ? " ok" : " FAILED: " + Join(faults)) << "\n";
      if (faults.empty()) out << LevelCommands::MinimalityLine(level, ConfigMan::Instance()->wormDetailConfigs) << "\n";
      out.flush();
      (faults.empty() ? passed : failed)++;
    }
  return Tally(passed, failed, out);
}

namespace {

// A fresh data folder and store for the checker's runs, put back and removed when it goes out of
// scope, however the check ends.
class ScratchData {
 public:
  // The old store path and data folder are noted before anything is switched. An empty previous_
  // means no store was open, and the destructor then opens none.
  ScratchData()
      : previous_(rt::Storage::IsOpen() ? rt::Storage::FilePath() : std::filesystem::path()),
        previousDir_(rt::Paths::DataDir()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvale-levels-XXXXXX").string();
    // mkdtemp writes the real name over the X's in pattern. dir_ is set only after it succeeds, so
    // an empty dir_ tells the destructor that nothing was switched.
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    rt::Storage::Close();
    rt::Paths::SetDataDir(dir_);
    rt::Storage::Open(dir_ / "prefs.sqlite");
  }
  ~ScratchData() {
    if (dir_.empty()) return;
    // The scratch store is closed before its folder is deleted. The error_code form of remove_all
    // reports a failed deletion in ec, where the other form would throw out of a destructor.
    rt::Storage::Close();
    rt::Paths::SetDataDir(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    if (!previous_.empty()) rt::Storage::Open(previous_);
  }
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path previousDir_;
  std::filesystem::path dir_;
};

}  // namespace

int LevelChecker::Command(const std::vector<std::string>& files, std::ostream& out) {
  // Losing runs are booked like any lost level; keep them (and their analytics) out of the
  // player's data folder.
  ScratchData scratch;
  ConfigMan* cm = ConfigMan::Instance();
  // Reloaded after the switch of folders and before any check reads the configuration. The scratch
  // object lives until the return value is computed, so the runs end before the old store comes
  // back.
  cm->Reload();
  return files.empty() ? CheckBuiltIn(out) : CheckFiles(files, out);
}

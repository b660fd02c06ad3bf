/*
 * Turns the levels tool's command lines into searches and reports: arguments are parsed first,
 * Source::Load then gathers the levels into one list of entries, and the solver answers for each
 * sound one. Solve and Report search in parallel through SolveEach and print the results
 * afterwards in table order, so the order of lines doesn't depend on which thread finished first;
 * Show works through its levels one at a time. Entries point into their Source, which has to
 * outlive them and stay unchanged in size. New points found by Solve stay in memory until its last
 * loop writes each touched file once.
 */
#include "board/LevelCommands.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "board/LevelFile.h"
#include "board/LevelPlot.h"
#include "config/ConfigMan.h"
#include "rules/LevelSet.h"
#include "rules/LevelText.h"
#include "rules/Rules.h"

namespace {

using Clock = std::chrono::steady_clock;

// Unless told otherwise, a level's search stops after this many runs (about a minute on one core).
constexpr int64_t kDefaultMaxNodes = 50'000'000;
// The fields a level needs to be laid out; its points may be missing.
constexpr const char* kBoardFields[] = {"id", "width", "height", "woodCount", "bricks"};

// Gives "(9, 15) (14, 8)" for two cells and "" for none, so callers add their own " at " or ": "
// only when there is something to list.
std::string CellList(const std::vector<BrickPos>& cells) {
  std::string s;
  for (const BrickPos& c : cells)
    s += (s.empty() ? "" : " ") + ("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
  return s;
}

std::string Millis(Clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", std::chrono::duration<double, std::milli>(d).count());
  return text;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

// Reads a whole number from zero up, or gives nothing. The end pointer must reach the end of the
// text, so "12x" is refused rather than read as 12; a value too large for 64 bits comes back as an
// error code and is refused too.
std::optional<int64_t> Whole(const std::string& text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 0) return std::nullopt;
  return value;
}

// Why a level cannot be laid out, or "" when it can.
std::string Faults(const LevelConfig& level, const std::vector<std::string>& missing, const rules::KindTable& kinds) {
  std::string s;
  // Missing fields are reported alone, as "missing width, bricks", and end the check before the
  // validator runs, since it would be judging values the file never gave.
  for (const char* field : kBoardFields)
    if (std::find(missing.begin(), missing.end(), field) != missing.end())
      s += (s.empty() ? "missing " : ", ") + std::string(field);
  if (!s.empty()) return s;
  for (const rules::LevelFault& f : rules::ValidateLevel(level, kinds))
    s += (s.empty() ? "" : "; ") + f.field + ": " + f.message;
  return s;
}

// One level of a table, wherever it came from.
struct Entry {
  // Points into Source::builtIn or into a LevelFile's own levels, so after LevelFile::SetPoints it
  // shows the new points.
  const LevelConfig* level;
  std::vector<std::string> missing;
  LevelFile* file;  // none for the built-in tables
  // The level's place in its own table, not in the joined list; LevelFile::SetPoints takes this
  // number.
  size_t index;
};

// The levels of the named files, or the built-in tables; a file that cannot be read is one
// failure line.
struct Source {
  rules::KindTable kinds;
  std::vector<LevelConfig> builtIn;
  std::vector<LevelFile> files;
  std::vector<Entry> entries;
  int broken = 0;

  // Meant to be called once on a fresh Source: it appends to entries and adds to broken without
  // clearing either. The kinds are built after the reload, so validation and boards use the tables
  // just loaded.
  void Load(const std::vector<std::string>& paths, std::ostream& out) {
    ConfigMan* cm = ConfigMan::Instance();
    cm->Reload();
    kinds = rules::KindTable(cm->wormDetailConfigs);
    if (paths.empty()) {
      // The tables are copied first and the entries then point into the copy, which keeps its size
      // from here on.
      builtIn = cm->levelConfigs;
      for (size_t i = 0; i < builtIn.size(); ++i) entries.push_back({&builtIn[i], {}, nullptr, i});
      return;
    }
    // Sized once, before any entry is made: entries hold the addresses of these LevelFile objects,
    // and growing the vector later would move them.
    files.resize(paths.size());
    for (size_t f = 0; f < paths.size(); ++f) {
      std::string error;
      if (!files[f].Read(paths[f], &error)) {
        out << paths[f] << " FAILED: " << error << "\n";
        // One unreadable file doesn't stop the others from loading; callers read this count to
        // turn it into a failing exit code.
        ++broken;
        continue;
      }
      for (size_t i = 0; i < files[f].levels().size(); ++i)
        entries.push_back({&files[f].levels()[i], files[f].Missing(i), &files[f], i});
    }
  }
};

// One level's search: why it could not be made, or its answer and how long it took.
struct Solved {
  // When this isn't empty no search was made, and result and took keep their initial values.
  std::string faults;
  rules::SolveResult result;
  Clock::duration took{};
};

// Every level's search. Most are small, so the levels go to the threads, one solver each; with
// fewer levels than threads, each level's solver gets a share of them.
std::vector<Solved> SolveEach(const Source& source, const rules::SolveOptions& options, int threads) {
  // Zero means "use the machine's threads"; hardware_concurrency may itself return 0 when it can't
  // tell, hence the floor of 1.
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const size_t count = source.entries.size();
  // Lanes are levels searched at once. With 8 threads and 3 levels there are 3 lanes and each
  // solver gets 8 / 3 = 2 threads; with 100 levels there are 8 lanes of one thread. An empty table
  // still gives one lane, which keeps the division below valid.
  const int lanes = static_cast<int>(std::clamp<size_t>(count, 1, static_cast<size_t>(threads)));
  std::vector<Solved> solved(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    rules::Solver solver(std::max(1, threads / lanes));
    // fetch_add hands each index to exactly one lane, so each slot of solved has a single writer
    // and needs no lock. A lane that draws a long level simply takes fewer of them.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      const Entry& e = source.entries[i];
      Solved& s = solved[i];
      s.faults = Faults(*e.level, e.missing, source.kinds);
      // A board is laid out only from a level without faults; a faulty one leaves its reason in
      // the slot and the lane moves on.
      if (!s.faults.empty()) continue;
      const Clock::time_point start = Clock::now();
      s.result = solver.Solve(rules::Board::FromLevel(*e.level, source.kinds), options);
      s.took = Clock::now() - start;
    }
  };
  {
    // The calling thread is the first lane, so only lanes - 1 threads are started. The jthreads
    // join when this block closes, which must happen before solved is returned.
    std::vector<std::jthread> pool;
    for (int t = 1; t < lanes; ++t) pool.emplace_back(work);
    work();
  }
  return solved;
}

struct SolveFlags {
  bool write = false;
  int64_t maxNodes = kDefaultMaxNodes;
  int threads = 0;
  std::vector<std::string> files;
};

// Shared by Solve and Report. On a bad argument it returns nothing and sets the error text;
// anything that doesn't start with "--" is taken as a file name.
std::optional<SolveFlags> ParseSolve(const std::vector<std::string>& args, std::string* error) {
  SolveFlags f;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--write") {
      f.write = true;
    } else if (a == "--max-nodes" || a == "--threads") {
      // A flag that comes last has no value to read and ends up in the same error as a bad number,
      // only without the "not ..." part.
      const std::optional<int64_t> n = i + 1 < args.size() ? Whole(args[i + 1]) : std::nullopt;
      // The limit of 1024 also keeps the cast to int below in range. Zero passes for --threads and
      // leaves the choice to SolveEach.
      if (!n || (a == "--threads" && *n > 1024)) {
        *error = a + " needs a whole number" + (i + 1 < args.size() ? ", not " + args[i + 1] : "");
        return std::nullopt;
      }
      ++i;
      if (a == "--threads")
        f.threads = static_cast<int>(*n);
      else
        f.maxNodes = *n;
    } else if (a.rfind("--", 0) == 0) {
      *error = "unknown flag " + a;
      return std::nullopt;
    } else {
      f.files.push_back(a);
    }
  }
  // Built-in levels have no LevelFile behind them, so there would be nowhere to put the points.
  if (f.write && f.files.empty()) {
    *error = "--write needs the level files to write";
    return std::nullopt;
  }
  return f;
}

// Goes to stderr rather than to the command's own output, so that a redirected report holds
// results only.
int UsageError(const std::string& error) {
  std::cerr << "levels: " << error << "\n" << LevelCommands::Usage();
  return 2;
}

}  // namespace

// Asks the solver for a win with fewer stakes than the level's points: for 3 points it searches up
// to 2. A win refutes minimality, a finished search without one proves it, and a search cut short
// leaves it unknown. That the points themselves win is taken for granted here, not tested.
std::string LevelCommands::MinimalityLine(const LevelConfig& level, const std::vector<ElementDetailConfig>& kinds) {
  // One solver for every level checked: its threads' run contexts are kept. A few threads are
  // enough for the built-in levels, and the machine is shared with the build.
  static rules::Solver solver(std::min(6, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))));
  const rules::KindTable table(kinds);
  const rules::Board board = rules::Board::FromLevel(level, table);
  const int points = level.points ? static_cast<int>(level.points->size()) : 0;
  const std::string head = "level " + std::to_string(level.id) + " ";
  if (points == 0) return head + "points minimal: 0 stakes";
  rules::SolveOptions options;
  options.maxStakes = points - 1;
  options.maxNodes = kDefaultMaxNodes;
  const rules::SolveResult r = solver.Solve(board, options);
  // Tested before Proven(): a single smaller winning set is enough to refute the points, even if
  // the search stopped before showing that set to be the smallest.
  if (r.minimum >= 0)
    return head + "points not minimal: " + std::to_string(points) + " stakes where " + std::to_string(r.minimum) +
           " win" + (r.minimum ? ": " + CellList(r.cells) : "");
  if (r.Proven()) return head + "points minimal: " + std::to_string(points) + " stake" + (points == 1 ? "" : "s");
  return head + "minimality unknown: no set below " + std::to_string(r.noneBelow) + " stakes wins; stopped after " +
         std::to_string(r.nodes) + " nodes";
}

const char* LevelCommands::Usage() {
  return "usage: corvale-game --levels check [FILE...]\n"
         "       corvale-game --levels solve [--write] [--max-nodes N] [--threads N] [FILE...]\n"
         "       corvale-game --levels show FILE [ID] [--solve]\n"
         "       corvale-game --levels report [--plot FILE.png] [--threads N] [--max-nodes N] [FILE...]\n"
         "       corvale-game --levels sheet DIR [FILE...]\n";
}

int LevelCommands::Solve(const std::vector<std::string>& args, std::ostream& out) {
  std::string error;
  const std::optional<SolveFlags> flags = ParseSolve(args, &error);
  if (!flags) return UsageError(error);
  Source source;
  source.Load(flags->files, out);
  rules::SolveOptions options;
  options.maxNodes = flags->maxNodes;

  // Files that could not be read are failures from the start, so the exit code is 1 even if the
  // remaining levels are all solved.
  int failed = source.broken, proven = 0, below = 0;
  int64_t nodes = 0;
  const Clock::time_point start = Clock::now();
  const std::vector<Solved> solved = SolveEach(source, options, flags->threads);
  // Entries of one file stand next to each other in the list, so comparing with the last item is
  // enough to group them by file.
  std::vector<std::pair<LevelFile*, std::vector<int>>> written;  // per file, the levels whose points changed
  for (size_t i = 0; i < solved.size(); ++i) {
    const Entry& e = source.entries[i];
    const LevelConfig& level = *e.level;
    if (!solved[i].faults.empty()) {
      out << "level " << level.id << " FAILED: " << solved[i].faults << "\n";
      ++failed;
      continue;
    }
    const rules::SolveResult& r = solved[i].result;
    const Clock::duration took = solved[i].took;
    nodes += r.nodes;
    // An empty points array counts as no points, the same as a missing field.
    const bool hasPoints = level.points && !level.points->empty();
    const size_t points = hasPoints ? level.points->size() : 0;
    const std::string shipped = hasPoints ? "points " + std::to_string(points) : "no points";
    const std::string cost = "; " + std::to_string(r.nodes) + " nodes, " + Millis(took);
    if (r.minimum >= 0 && r.Proven()) {
      ++proven;
      out << "level " << level.id << ": minimum " << r.minimum << " (" << shipped << ")" << (r.minimum ? " at " : "")
          << CellList(r.cells) << cost << "\n";
      if (hasPoints && static_cast<int>(points) > r.minimum) ++below;
      // Without --write, or for a built-in level, the printed line is the whole result.
      if (!flags->write || !e.file) continue;
      // Points that already win with the fewest stakes are a design's choice and stay.
      const bool keep = hasPoints && static_cast<int>(points) == r.minimum && [&] {
        // The run is made only when the counts match. Points with more stakes than the minimum are
        // replaced without a run, and so are points with fewer, because a proven minimum of 2
        // means that 1 stake cannot win.
        const rules::RunResult run = rules::RunLevel(level, source.kinds, *level.points);
        return run.finished && run.won;
      }();
      if (keep) continue;
      if (written.empty() || written.back().first != e.file) written.push_back({e.file, {}});
      written.back().second.push_back(level.id);
      // Changes the file's copy in memory, and with it level.points, so everything that needs the
      // old points has to come before this call.
      e.file->SetPoints(e.index, r.cells);
    } else if (r.minimum < 0 && r.Proven()) {
      // The search was completed and no set within its limit wins, which counts as a failure of
      // the level; the branch below is for searches that stopped early, where a win may be known
      // but not shown to be the smallest.
      ++failed;
      out << "level " << level.id << ": no win with up to " << r.maxStakes << " stakes (" << shipped << ")" << cost
          << "\n";
    } else {
      ++failed;
      out << "level " << level.id << ": minimum not proven: none below " << r.noneBelow
          << (r.minimum >= 0 ? ", " + std::to_string(r.minimum) + " win at " + CellList(r.cells) : "") << " ("
          << shipped << "), stopped after " << r.nodes << " nodes" << cost << "\n";
    }
    out.flush();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int levels = static_cast<int>(source.entries.size());
  // The "without" figure takes in faulty levels as well as those unsolved or unproven: 40 entries
  // with 37 proven give 3. Unreadable files have no entries and aren't in these counts.
  out << levels << " levels: " << proven << " with a proven minimum, " << below << " below their points, "
      << levels - proven << " without; " << nodes << " nodes in " << Seconds(seconds) << "\n";

  // Writing waits until every level is handled, so a file with several changed levels is replaced
  // once. A failed write is reported and the other files are still tried.
  for (const auto& [file, ids] : written) {
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
    std::string writeError;
    if (file->Write(&writeError)) {
      out << file->path() << ": points written for level" << (ids.size() > 1 ? "s " : " ") << list << "\n";
    } else {
      out << file->path() << " FAILED: " << writeError << "\n";
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

// The first plain argument is the file, even if it looks like a number; a whole number after it is
// the level id. Flags may stand anywhere between them.
int LevelCommands::Show(const std::vector<std::string>& args, std::ostream& out) {
  std::string path;
  std::optional<int64_t> id;
  bool solve = false;
  for (const std::string& a : args) {
    if (a == "--solve") {
      solve = true;
    } else if (a.rfind("--", 0) == 0) {
      return UsageError("unknown flag " + a);
    } else if (path.empty()) {
      path = a;
    } else if (!id && Whole(a)) {
      id = Whole(a);
    } else {
      return UsageError("show takes one level file and one level id, not " + a);
    }
  }
  if (path.empty()) return UsageError("show needs a level file");
  Source source;
  source.Load({path}, out);
  if (source.broken) return 1;

  int shown = 0, failed = 0;
  rules::Solver solver;
  for (const Entry& e : source.entries) {
    const LevelConfig& level = *e.level;
    // Matches the level's own id field rather than its place in the file, so several levels with
    // the same id are all shown.
    if (id && level.id != *id) continue;
    ++shown;
    const std::string faults = Faults(level, e.missing, source.kinds);
    if (!faults.empty()) {
      out << "level " << level.id << " FAILED: " << faults << "\n";
      ++failed;
      continue;
    }
    const rules::Board board = rules::Board::FromLevel(level, source.kinds);
    std::vector<BrickPos> stakes = level.points ? *level.points : std::vector<BrickPos>{};
    std::string marked = stakes.empty() ? "no points" : "points " + CellList(stakes);
    if (solve) {
      // The solver's set takes the place of the points, so the drawing and the run below both show
      // the found stakes. When the search stopped early the text says "(not proven)".
      const rules::SolveResult r = solver.Solve(board);
      stakes = r.cells;
      marked = r.minimum >= 0 ? "minimum " + std::to_string(r.minimum) + (r.minimum ? " at " + CellList(r.cells) : "")
                              : "no win with up to " + std::to_string(r.maxStakes) + " stakes";
      if (!r.Proven()) marked += " (not proven)";
    }
    out << "level " << level.id << ": " << level.width << "x" << level.height << ", " << level.woodCount
        << " stakes allowed, " << marked << "\n";
    const std::vector<std::string> text = rules::BoardText(board, stakes);
    for (const std::string& line : text) out << line << "\n";
    out << rules::BoardTextLegend(text) << "\n";
    // The stakes are played out as well as drawn, so a level's own points that lose are shown as
    // lost.
    const rules::RunResult run = rules::RunLevel(level, source.kinds, stakes);
    out << "with " << (stakes.empty() ? "no stakes" : "these stakes") << ": "
        << (!run.finished ? "does not end"
            : run.won     ? "won"
                          : "lost")
        << " at " << Seconds(static_cast<double>(run.finished ? run.resultMicros : run.settledMicros) / 1e6) << "\n\n";
  }
  // Reached when the id matches no level, or when the file's array is empty.
  if (shown == 0) {
    out << path << " FAILED: " << (id ? "no level " + std::to_string(*id) : std::string("no levels")) << "\n";
    return 1;
  }
  return failed == 0 ? 0 : 1;
}

int LevelCommands::Report(const std::vector<std::string>& args, std::ostream& out) {
  std::string plot;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--plot") {
      if (i + 1 >= args.size()) return UsageError("--plot needs a file");
      plot = args[++i];
    } else if (args[i] == "--write") {
      // Refused here because ParseSolve would accept it, and a report never changes files.
      return UsageError("unknown flag --write");
    } else {
      rest.push_back(args[i]);
    }
  }
  std::string error;
  const std::optional<SolveFlags> flags = ParseSolve(rest, &error);
  if (!flags) return UsageError(error);
  Source source;
  source.Load(flags->files, out);
  rules::SolveOptions options;
  options.maxNodes = flags->maxNodes;
  // Also counts the winning sets of the smallest size, which the solutions column and the
  // difficulty draw on.
  options.countSolutions = true;

  const size_t count = source.entries.size();
  const std::vector<Solved> solved = SolveEach(source, options, flags->threads);

  std::vector<std::string> faults;
  std::vector<rules::LevelFigures> figures;
  std::vector<LevelConfig> levels;
  // The columns add up to 67 characters with the newline, so wider numbers still fit; snprintf
  // would cut a longer row rather than overrun it.
  char line[160];
  out << "level  minimum  solutions      nodes  woodCount  slack  difficulty\n";
  for (size_t i = 0; i < count; ++i) {
    const LevelConfig& level = *source.entries[i].level;
    if (!solved[i].faults.empty()) {
      faults.push_back("level " + std::to_string(level.id) + ": " + solved[i].faults);
      continue;
    }
    const rules::SolveResult& r = solved[i].result;
    rules::LevelFigures f;
    f.id = level.id;
    f.minimum = r.minimum;
    f.solutions = std::max<int64_t>(0, r.solutions);
    f.nodes = r.nodes;
    f.searchNodes = r.countNodes;
    f.woodCount = level.woodCount;
    f.points = level.points ? static_cast<int>(level.points->size()) : 0;
    // Both searches must have finished: the one for the minimum and the count of its solutions,
    // which is negative when there is none to show.
    f.proven = r.Proven() && r.solutions >= 0;
    // Figures and levels leave out faulty levels, so the curve, the near-duplicate check and the
    // plot work on sound ones only.
    figures.push_back(f);
    levels.push_back(level);
    std::snprintf(line, sizeof line, "%5d  %7d  %9lld  %9lld  %9d  %5d  %10.2f\n", f.id, f.minimum,
                  static_cast<long long>(f.solutions), static_cast<long long>(f.nodes), f.woodCount, f.slack(),
                  f.Difficulty());
    out << line;
    // The chain gives a level one breach at most, the most basic first: its points are compared
    // with the minimum only once that minimum is proven.
    if (r.minimum < 0)
      faults.push_back("level " + std::to_string(level.id) + ": " +
                       (r.Proven() ? "no win with up to " + std::to_string(r.maxStakes) + " stakes"
                                   : "no win found before the search stopped"));
    else if (!f.proven)
      faults.push_back("level " + std::to_string(level.id) +
                       ": the minimum or its count is not proven (stopped after " +
                       std::to_string(r.nodes + r.countNodes) + " runs)");
    else if (f.points != f.minimum)
      faults.push_back("level " + std::to_string(level.id) + ": points are " + std::to_string(f.points) +
                       " stakes where " + std::to_string(f.minimum) + " win");
  }
  for (const std::string& c : rules::CurveFaults(figures)) faults.push_back("curve: " + c);
  for (const rules::NearDuplicate& d : rules::NearDuplicates(levels, source.kinds))
    faults.push_back("near-duplicates: levels " + std::to_string(d.a) + " and " + std::to_string(d.b) + " differ by " +
                     std::to_string(d.differing) + " element" + (d.differing == 1 ? "" : "s") + " " + d.how);
  for (const std::string& f : faults) out << f << "\n";
  out << figures.size()
      << " levels: " << (faults.empty() ? "every rule kept" : std::to_string(faults.size()) + " breaches") << "\n";
  // The plot is drawn whether or not rules were broken, and failing to write it gives exit code 1
  // even when every rule is kept.
  if (!plot.empty() && !LevelPlot::Write(figures, plot)) {
    out << plot << " FAILED: the plot could not be written\n";
    return 1;
  }
  return faults.empty() && source.broken == 0 ? 0 : 1;
}

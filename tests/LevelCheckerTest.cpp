/*
 * Tests the level checker by its report and its return code, both inside the process and through
 * the game's command line. The tables are put together from small JSON pieces around one sound
 * level, so each faulty level differs from it by a single fault. The in-process tests hand over
 * files or configurations and read the report from a stream; the command-line test reads the
 * child's output through a pipe. The wording of the report is part of what is pinned, down to the
 * order of the lines.
 */
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "BoardTestKit.h"
#include "board/LevelChecker.h"

using namespace boardkit;

namespace {

// A sheep in the bottom-left corner and a wolf in the open: two stakes shut the corner.
std::string Level(int id, const std::string& bricks, int woodCount, const std::string& points) {
  // The pieces are inserted as they are, so `bricks` and `points` must be comma-separated JSON
  // objects without the surrounding brackets. An empty string gives an empty list.
  return R"({"id": )" + std::to_string(id) + R"(, "width": 8, "height": 8, "woodCount": )" + std::to_string(woodCount) +
         R"(, "bricks": [)" + bricks + R"(], "points": [)" + points + "]}";
}
const std::string kSheepAndWolf = R"({"x": 0, "y": 0, "id": 1}, {"x": 5, "y": 5, "id": 2})";
// The two cells next to (0, 0) on the board. Closing both is enough, so this is the smallest
// solution for the sheep in the corner.
const std::string kCorner = R"({"x": 1, "y": 0}, {"x": 0, "y": 1})";

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed out.
std::string Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name) << text;
  return (dir / name).string();
}

// The newline that ends the report adds no empty last entry, so the size is the number of printed
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(LevelChecker, ReportsEachKindOfFaultPerLevel) {
  World w;
  TempDir dir;
  // Level 1 is the sound one. Columns run from 0 to 7, so the brick at x 8 in level 4 is just past
  // the edge. Level 6 has the right solution, but its woodCount of 1 can't pay for two stakes.
  std::string table = "[" + Level(1, kSheepAndWolf, 2, kCorner) + "," +
                      // Already fenced by the level's own stakes.
                      Level(2, kSheepAndWolf + R"(, {"x": 1, "y": 0, "id": 3}, {"x": 0, "y": 1, "id": 3})", 0, "") +
                      "," +
                      // Half a fence.
                      Level(3, kSheepAndWolf, 1, R"({"x": 1, "y": 0})") + "," +
                      Level(4, kSheepAndWolf + R"(, {"x": 8, "y": 3, "id": 28})", 2, kCorner) + "," +
                      Level(5, kSheepAndWolf + R"(, {"x": 3, "y": 3, "id": 99})", 2, kCorner) + "," +
                      Level(6, kSheepAndWolf, 1, kCorner) + "]";
  std::ostringstream out;
  EXPECT_EQ(LevelChecker::CheckFiles({Write(dir, "levels.json", table)}, out), 1);
  std::vector<std::string> lines = Lines(out.str());
  // Six verdicts, one note for the sound level and the totals make eight. Asserted because the
  // lines are read by index below.
  ASSERT_EQ(lines.size(), 8u) << out.str();
  EXPECT_EQ(lines[0], "level 1 ok");
  EXPECT_EQ(lines[1], "level 1 points minimal: 2 stakes");
  EXPECT_EQ(lines[2], "level 2 FAILED: wins with no stakes");
  EXPECT_EQ(lines[3], "level 3 FAILED: loses with its solution");
  EXPECT_EQ(lines[4], "level 4 FAILED: brick of kind 28 at (8, 3) is off the board");
  EXPECT_EQ(lines[5], "level 5 FAILED: brick at (3, 3) names unknown element kind 99");
  EXPECT_EQ(lines[6], "level 6 FAILED: woodCount 1 is below the 2 solution stakes");
  EXPECT_EQ(lines[7], "1 passed, 5 failed");
}

TEST(LevelChecker, AllSoundLevelsPass) {
  World w;
  TempDir dir;
  std::ostringstream out;
  std::string a = Write(dir, "a.json", "[" + Level(1, kSheepAndWolf, 2, kCorner) + "]");
  // A stake more than needed is a note, not a failure.
  std::string b = Write(dir, "b.json", "[" + Level(2, kSheepAndWolf, 3, kCorner + R"(, {"x": 3, "y": 3})") + "]");
  // The stake at (3, 3) adds nothing to the fence, so two of the three win. The level still
  // passes, and the winning stakes are listed as (0, 1) (1, 0), not in the order of the table.
  EXPECT_EQ(LevelChecker::CheckFiles({a, b}, out), 0);
  EXPECT_EQ(out.str(),
            "level 1 ok\nlevel 1 points minimal: 2 stakes\n"
            "level 2 ok\nlevel 2 points not minimal: 3 stakes where 2 win: (0, 1) (1, 0)\n2 passed, 0 failed\n");
}

TEST(LevelChecker, UnreadableTableCountsAsAFailure) {
  World w;
  TempDir dir;
  std::ostringstream out;
  std::string broken = Write(dir, "broken.json", "[{\"id\": 1,");
  std::string good = Write(dir, "good.json", "[" + Level(1, kSheepAndWolf, 2, kCorner) + "]");
  // A file that can't be parsed or read doesn't stop the run: the good one after it is still
  // checked. Each bad file adds one to the failures, hence 1 passed and 2 failed.
  EXPECT_EQ(LevelChecker::CheckFiles({broken, (dir / "missing.json").string(), good}, out), 1);
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 5u) << out.str();
  // `rfind` with position 0 tests only the start of the line, so whatever detail follows is left
  // open.
  EXPECT_EQ(lines[0].rfind(broken + " FAILED: not valid JSON", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], (dir / "missing.json").string() + " FAILED: cannot be read");
  EXPECT_EQ(lines[2], "level 1 ok");
  EXPECT_EQ(lines[3], "level 1 points minimal: 2 stakes");
  EXPECT_EQ(lines[4], "1 passed, 2 failed");
}

TEST(LevelChecker, BuiltInIdsMustFollowTheirPlaces) {
  World w;
  LevelConfig first, second;
  for (LevelConfig* c : {&first, &second}) {
    c->width = c->height = 8;
    c->woodCount = 2;
    c->bricks = {B(kSheep, 0, 0), B(kWolf, 5, 5)};
    c->points = std::vector<BrickPos>{{1, 0}, {0, 1}};
  }
  first.id = 1;
  // Places count from 1, so the second level has to carry id 2 to pass.
  second.id = 3;
  std::ostringstream out;
  // The rule belongs to this call with `true`: in AllSoundLevelsPass a file whose only level has
  // id 2 goes through CheckFiles without complaint.
  EXPECT_EQ(LevelChecker::CheckLevels({first, second}, true, out), 1);
  EXPECT_EQ(
      out.str(),
      "level 1 ok\nlevel 1 points minimal: 2 stakes\nlevel 3 FAILED: id 3 stands at place 2\n1 passed, 1 failed\n");
}

TEST(LevelChecker, CommandLine) {
  TempDir dir;
  std::string table =
      Write(dir, "levels.json",
            "[" + Level(1, kSheepAndWolf, 2, kCorner) + "," + Level(2, kSheepAndWolf, 1, R"({"x": 1, "y": 0})") + "]");
  // Runs the game binary with its data folder inside the temporary one and appends its standard
  // output to `text`; the error stream is dropped. The pipe is read to its end before pclose
  // collects the status. The result is -1 if the child could not be started or did not exit
  // normally, which no expected code matches.
  auto run = [&](const std::string& args, std::string* text) {
    std::string cmd =
        std::string(CORVALE_GAME_BIN) + " --data-dir " + (dir / "data").string() + " --levels " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) *text += buf;
    int status = p ? pclose(p) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string text;
  EXPECT_EQ(run("check " + table, &text), 1);
  EXPECT_EQ(
      text,
      "level 1 ok\nlevel 1 points minimal: 2 stakes\nlevel 2 FAILED: loses with its solution\n1 passed, 1 failed\n");
  // The checker's runs leave no analytics in the player's data folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "analytics.jsonl"));
  std::string usage;
  // An unknown command gives 2, apart from the 1 for failed levels, and leaves standard output
  // empty.
  EXPECT_EQ(run("verify", &usage), 2);
  EXPECT_EQ(usage, "");
}

TEST(LevelChecker, WholeFootprintsAndSolutionStakesMustLieOnTheBoard) {
  World w;
  TempDir dir;
  // Columns and rows end at 7, so a footprint three wide with its anchor in column 7 reaches
  // column 8. The report names the brick's anchor, its size and a cell that lies outside.
  std::string table =
      "[" +
      // Anchors on the board, footprints not: a 3 x 3 grass in the top-right corner, a river over the edge.
      Level(1, kSheepAndWolf + R"(, {"x": 7, "y": 7, "id": 27})", 2, kCorner) + "," +
      Level(2, kSheepAndWolf + R"(, {"x": 7, "y": 3, "id": 12})", 2, kCorner) + "," +
      // The ends of the 32-bit range are no overflow, only a cell off the board.
      Level(3, kSheepAndWolf, 2, R"({"x": -2147483648, "y": 2147483647}, {"x": 1, "y": 0})") + "]";
  std::ostringstream out;
  EXPECT_EQ(LevelChecker::CheckFiles({Write(dir, "levels.json", table)}, out), 1);
  EXPECT_EQ(out.str(),
            "level 1 FAILED: brick of kind 27 at (7, 7) (3x3) reaches off the board at (8, 8)\n"
            "level 2 FAILED: brick of kind 12 at (7, 3) (3x1) reaches off the board at (8, 3)\n"
            "level 3 FAILED: solution stake at (-2147483648, 2147483647) is off the board\n"
            "0 passed, 3 failed\n");
}

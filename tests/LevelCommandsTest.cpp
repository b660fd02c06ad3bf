// The levels tool's solve and show commands, through the game binary, and the level files they
// read and write.
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "board/LevelFile.h"
#include "helpers/TempDir.h"

namespace {

// Runs the game binary as a child process with its level options and compares the exit code and
// standard output with expected text; the level file class is also driven directly. A test builds
// its tables in a temporary folder, passes their paths on the command line, and reads back what
// the command left on disk. Output is collected by appending to the caller's string, so a test
// that runs several commands clears it in between. Exit code 0 stands for success, 1 for a run
// with failures or findings, and 2 for a wrongly formed command.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a child process.
std::string Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
  return (dir / name).string();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines. Empty text gives an empty vector,
// so callers that index it or take back() need some output first.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The line without what changes from run to run: the nodes searched and the time.
std::string Untimed(const std::string& line) { return line.substr(0, line.find("; ")); }

// Returns the exit code, or -1 when the pipe could not be opened or the process did not exit
// normally. Output is added to *text, which is not cleared here.
int Levels(const TempDir& dir, const std::string& args, std::string* text) {
  // The shell splits args at spaces, so one string can carry a command with several options.
  // Standard error is dropped, so the text holds only what goes to standard output.
  const std::string cmd =
      std::string(CORVALE_GAME_BIN) + " --data-dir " + (dir / "data").string() + " --levels " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) *text += buf;
  // pclose waits for the process and gives its wait status, which still has to be unpacked into an
  // exit code. The loop reads to the end of the output first, so the child is not cut off while
  // writing.
  const int status = p ? pclose(p) : -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LevelFile, KeepsTheTablesStyleAndTheKeyOrder) {
  // The built-in tables come back byte for byte.
  for (const char* name : {"LevelConfigs.json", "LevelConfigs_2.json"}) {
    const std::string path = std::string(CORVALE_ASSETS_DIR) + "/Corvale/Config/" + name;
    LevelFile file;
    std::string error;
    ASSERT_TRUE(file.Read(path, &error)) << error;
    EXPECT_EQ(file.Text(), Read(path)) << name;
  }
  // Any layout in, the tables' layout out; a field of its own stays where it was, and points go
  // in place or after the last field.
  TempDir dir;
  // The first level has a field of its own between width and height, and a brick without "f"; the
  // second has no points at all. The expected text below must neither move the former nor fill in
  // the latter.
  const std::string path = Write(dir, "levels.json",
                                 R"([{"id": 7, "width": 8, "note": "corner", "height": 8, "woodCount": 2,)"
                                 R"( "bricks": [{"x": 0, "y": 0, "id": 1, "f": 0}, {"x": 5, "y": 5, "id": 2}],)"
                                 R"( "points": [{"x": 1, "y": 0}]}, {"id": 8, "width": 4, "height": 4, "woodCount": 0,)"
                                 R"( "bricks": []}])");
  LevelFile file;
  std::string error;
  ASSERT_TRUE(file.Read(path, &error)) << error;
  ASSERT_EQ(file.levels().size(), 2u);
  EXPECT_TRUE(file.Missing(0).empty());
  // An empty bricks array counts as present; only the absent points field is reported.
  EXPECT_EQ(file.Missing(1), std::vector<std::string>{"points"});
  // Levels are addressed by their index in the file, not by id: 0 is the level with id 7.
  file.SetPoints(0, {{0, 1}, {1, 0}});
  // An empty list still creates the field, which is why nothing is missing afterwards.
  file.SetPoints(1, {});
  EXPECT_TRUE(file.Missing(1).empty());
  EXPECT_EQ(file.Text(),
            "[\n"
            "  {\n"
            "    \"id\": 7, \"width\": 8, \"note\": \"corner\", \"height\": 8, \"woodCount\": 2,\n"
            "    \"bricks\": [\n"
            "      {\"x\": 0, \"y\": 0, \"id\": 1, \"f\": 0},\n"
            "      {\"x\": 5, \"y\": 5, \"id\": 2}\n"
            "    ],\n"
            "    \"points\": [{\"x\": 0, \"y\": 1}, {\"x\": 1, \"y\": 0}]\n"
            "  },\n"
            "  {\n"
            "    \"id\": 8, \"width\": 4, \"height\": 4, \"woodCount\": 0,\n"
            "    \"bricks\": [],\n"
            "    \"points\": []\n"
            "  }\n"
            "]\n");
  // Write takes no path: it goes back to the file that was read.
  ASSERT_TRUE(file.Write(&error)) << error;
  EXPECT_EQ(Read(path), file.Text());
  // A finished write must leave no partial file beside the table.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  EXPECT_FALSE(file.Read((dir / "missing.json").string(), &error));
  EXPECT_EQ(error, "cannot be read");
  // A folder has its own message, apart from the one for a path that cannot be read.
  EXPECT_FALSE(file.Read(dir.path.string(), &error));
  EXPECT_EQ(error, "is a folder, not a level file");
}

// A sheep in the bottom-left corner of an 8 x 8 level and a wolf in the open: two stakes shut the
// corner.
std::string Level(int id, const std::string& bricks, int woodCount, const std::string& points) {
  // Empty points leave the whole field out instead of writing an empty array, which gives the
  // commands a level with no points.
  return R"({"id": )" + std::to_string(id) + R"(, "width": 8, "height": 8, "woodCount": )" + std::to_string(woodCount) +
         R"(, "bricks": [)" + bricks + "]" + (points.empty() ? "" : R"(, "points": [)" + points + "]") + "}";
}
// The sheep at (0, 0) has two neighbours on the board, (1, 0) and (0, 1), so stakes on both close
// it in.
const std::string kSheepAndWolf = R"({"x": 0, "y": 0, "id": 1}, {"x": 5, "y": 5, "id": 2})";

TEST(LevelCommands, SolveFindsEachMinimumAndWritesItBack) {
  TempDir dir;
  // Four outcomes in one table: points above the minimum, points equal to it, no win within the
  // stakes allowed, and a level without bricks.
  const std::string table =
      Write(dir, "levels.json",
            "[" + Level(1, kSheepAndWolf, 3, R"({"x": 1, "y": 0}, {"x": 0, "y": 1}, {"x": 3, "y": 3})") + "," +
                Level(2, kSheepAndWolf, 2, R"({"x": 1, "y": 0}, {"x": 0, "y": 1})") + "," +
                // The wolf stands beside the sheep.
                Level(3, R"({"x": 0, "y": 0, "id": 1}, {"x": 1, "y": 0, "id": 2})", 2, "") + "," +
                R"({"id": 4, "width": 8, "height": 8, "woodCount": 2})" + "]");
  std::string text;
  EXPECT_EQ(Levels(dir, "solve " + table, &text), 1);
  std::vector<std::string> lines = Lines(text);
  // One line for each of the four levels, then the summary.
  ASSERT_EQ(lines.size(), 5u) << text;
  EXPECT_EQ(Untimed(lines[0]), "level 1: minimum 2 (points 3) at (0, 1) (1, 0)");
  EXPECT_EQ(Untimed(lines[1]), "level 2: minimum 2 (points 2) at (0, 1) (1, 0)");
  EXPECT_EQ(Untimed(lines[2]), "level 3: no win with up to 2 stakes (no points)");
  // Compared whole, since a failed level has no search figures to cut off.
  EXPECT_EQ(lines[3], "level 4 FAILED: missing bricks");
  // Level 1 is the one below its points, 2 against 3; levels 3 and 4 are the two without a
  // minimum.
  EXPECT_EQ(Untimed(lines[4]), "4 levels: 2 with a proven minimum, 1 below their points, 2 without");
  EXPECT_NE(lines[0].find(" nodes, "), std::string::npos) << lines[0];

  // Level 1 takes the smaller set; level 2's points already win with the fewest and stay as written.
  const std::string before = Read(table);
  text.clear();
  // Levels 3 and 4 still make the exit code 1, yet the improved level 1 is written.
  EXPECT_EQ(Levels(dir, "solve --write --threads 2 " + table, &text), 1);
  EXPECT_EQ(Lines(text).back(), table + ": points written for level 1") << text;
  LevelFile file;
  std::string error;
  ASSERT_TRUE(file.Read(table, &error)) << error;
  EXPECT_EQ(*file.levels()[0].points, (std::vector<BrickPos>{{0, 1}, {1, 0}}));
  // The order tells the two cases apart: the solver lists (0, 1) first, so (1, 0) in front shows
  // that level 2 was left alone.
  EXPECT_EQ(*file.levels()[1].points, (std::vector<BrickPos>{{1, 0}, {0, 1}}));
  EXPECT_FALSE(file.levels()[2].points.has_value());
  EXPECT_NE(Read(table), before);

  // Asked wrongly: a usage error, nothing written.
  for (const char* args : {"solve --write", "solve --max-nodes many", "solve --fast", "show", "fix"}) {
    text.clear();
    EXPECT_EQ(Levels(dir, args, &text), 2) << args;
    EXPECT_EQ(text, "") << args;
  }
}

TEST(LevelCommands, ShowDrawsTheBoardWithItsStakes) {
  TempDir dir;
  const std::string table = Write(dir, "levels.json",
                                  "[" + Level(1, kSheepAndWolf, 2, R"({"x": 1, "y": 0}, {"x": 0, "y": 1})") + "," +
                                      Level(2, kSheepAndWolf, 3, "") + "]");
  std::string text;
  EXPECT_EQ(Levels(dir, "show " + table + " 1", &text), 0);
  // The drawing covers columns and rows 0 to 5, the part in use, although the level is 8 x 8. Rows
  // run from the top down to 0, and the points keep the order of the file.
  EXPECT_EQ(text,
            "level 1: 8x8, 2 stakes allowed, points (1, 0) (0, 1)\n"
            "   012345\n"
            " 5 .....W\n"
            " 4 ......\n"
            " 3 ......\n"
            " 2 ......\n"
            " 1 +.....\n"
            " 0 S+....\n"
            ". empty, S sheep, W wolf, + stake\n"
            "with these stakes: won at 1.00 s\n"
            "\n");
  text.clear();
  EXPECT_EQ(Levels(dir, "show " + table + " 2 --solve", &text), 0);
  // Level 2 has no points of its own, so the stakes come from the solver.
  EXPECT_EQ(Lines(text)[0], "level 2: 8x8, 3 stakes allowed, minimum 2 at (0, 1) (1, 0)");
  text.clear();
  EXPECT_EQ(Levels(dir, "show " + table + " 9", &text), 1);
  // This failure is reported on standard output, unlike the usage errors.
  EXPECT_EQ(text, table + " FAILED: no level 9\n");
}

}  // namespace

TEST(LevelCommands, ReportGivesTheFiguresAndEveryBreachOfTheSetsRules) {
  TempDir dir;
  // Level 1's animals moved by (2, 1): (0, 0) becomes (2, 1) and (5, 5) becomes (7, 6).
  const std::string shifted = R"({"x": 2, "y": 1, "id": 1}, {"x": 7, "y": 6, "id": 2})";
  const std::string table =
      Write(dir, "levels.json",
            "[" + Level(1, kSheepAndWolf, 3, R"({"x": 1, "y": 0}, {"x": 0, "y": 1})") + "," +
                // The same sheep and wolf two cells right and one up, fenced by its own two stakes.
                Level(2, shifted + R"(, {"x": 2, "y": 0, "id": 3}, {"x": 1, "y": 1, "id": 3})", 2,
                      R"({"x": 3, "y": 1}, {"x": 2, "y": 2})") +
                "," +
                Level(3, R"({"x": 0, "y": 3, "id": 1}, {"x": 5, "y": 5, "id": 2})", 4,
                      R"({"x": 0, "y": 2}, {"x": 1, "y": 3}, {"x": 0, "y": 4}, {"x": 7, "y": 7})") +
                "]");
  std::string text;
  const std::string plot = (dir / "curve.png").string();
  EXPECT_EQ(Levels(dir, "report --threads 2 --plot " + plot + " " + table, &text), 1);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 4u) << text;
  EXPECT_EQ(lines[0], "level  minimum  solutions      nodes  woodCount  slack  difficulty");
  // id, minimum, solutions, nodes, woodCount, slack, difficulty
  for (const auto& [row, minimum, wood, slack] :
       std::vector<std::array<int, 4>>{{1, 2, 3, 1}, {2, 2, 2, 0}, {3, 3, 4, 1}}) {
    std::istringstream in(lines[row]);
    int id = 0, m = 0, w = 0, s = 0;
    long long solutions = 0, nodes = 0;
    // If the row ends early this stays at -1 and the check for at least 0 fails.
    double difficulty = -1;
    in >> id >> m >> solutions >> nodes >> w >> s >> difficulty;
    EXPECT_EQ(id, row);
    EXPECT_EQ(m, minimum) << lines[row];
    EXPECT_GE(solutions, 1) << lines[row];
    EXPECT_GT(nodes, 0) << lines[row];
    EXPECT_EQ(w, wood) << lines[row];
    // Slack is woodCount less the minimum: 3 - 2 = 1, 2 - 2 = 0 and 4 - 3 = 1.
    EXPECT_EQ(s, slack) << lines[row];
    EXPECT_GE(difficulty, 0) << lines[row];
  }
  // The sheep at (0, 3) is on the edge and has three neighbours; the fourth point, (7, 7), adds
  // nothing.
  EXPECT_NE(text.find("level 3: points are 4 stakes where 3 win"), std::string::npos) << text;
  // Level 2 is level 1 moved, with two stakes more.
  EXPECT_NE(text.find("near-duplicates: levels 1 and 2 differ by 2 elements as they stand, shifted by (2, 1)"),
            std::string::npos)
      << text;
  // Level 3 is level 1 with its sheep moved.
  EXPECT_NE(text.find("near-duplicates: levels 1 and 3 differ by 1 element as they stand, shifted by (0, 3)"),
            std::string::npos)
      << text;
  // One breach for level 3's points and one for each of the two near-duplicate pairs.
  EXPECT_EQ(lines.back(), "3 levels: 3 breaches");
  // A PNG file starts with a byte that is not text, followed by these three letters.
  EXPECT_EQ(Read(plot).substr(1, 3), "PNG");

  // A set that keeps every rule exits with 0.
  const std::string sound =
      Write(dir, "sound.json", "[" + Level(1, kSheepAndWolf, 3, R"({"x": 1, "y": 0}, {"x": 0, "y": 1})") + "]");
  text.clear();
  EXPECT_EQ(Levels(dir, "report " + sound, &text), 0) << text;
  EXPECT_EQ(Lines(text).back(), "1 levels: every rule kept");
}

TEST(LevelCommands, SheetDrawsTwentyLevelsAPicture) {
  TempDir dir;
  std::string levels = "[";
  // One level more than a picture holds, so a second picture has to be started for level 21 alone.
  for (int id = 1; id <= 21; ++id)
    levels += (id > 1 ? "," : "") + Level(id, kSheepAndWolf, 2, R"({"x": 1, "y": 0}, {"x": 0, "y": 1})");
  const std::string table = Write(dir, "levels.json", levels + "]");
  std::string text;
  const std::string out = (dir / "sheets").string();
  ASSERT_EQ(Levels(dir, "sheet " + out + " " + table, &text), 0) << text;
  // The names carry the first and last level of each picture, padded to three digits.
  EXPECT_EQ(Lines(text), (std::vector<std::string>{out + "/levels-001-020.png", out + "/levels-021-021.png"}));
  for (const char* name : {"levels-001-020.png", "levels-021-021.png"})
    EXPECT_EQ(Read(std::filesystem::path(out) / name).substr(1, 3), "PNG") << name;
  // Nothing to draw is a failure, and so is a table that cannot be read.
  text.clear();
  EXPECT_EQ(Levels(dir, "sheet " + out + " " + Write(dir, "empty.json", "[]"), &text), 1);
  text.clear();
  EXPECT_EQ(Levels(dir, "sheet " + out + " " + (dir / "missing.json").string(), &text), 1);
}

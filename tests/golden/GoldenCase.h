#pragma once
// One recorded run outcome per line of tests/golden/runs.txt:
//   level 12 stakes 8,9;10,11 won 1 us 2300000 placed 2 sheep 10,12;5,6fs wolves 3,4s rafts 12,8 mark 0
// `level` is the built-in level's place (from 1), `us` the game time from Run to the result in
// microseconds, `placed` how many of the stakes the board took. A piece is its cell, then "f" when
// it fell and "s" when it moves no more; "-" is an empty list. Lines starting with "#" are notes.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/LevelConfig.h"

namespace golden {

struct Piece {
  BrickPos cell;
  bool fell = false;
  bool stopped = false;
  bool operator==(const Piece&) const = default;
};

struct Case {
  int level = 0;
  std::vector<BrickPos> stakes;
  // The outcome.
  bool won = false;
  int64_t runMicros = 0;
  int placed = 0;
  std::vector<Piece> sheep, wolves, rafts;
  int markSheep = -1;
  bool operator==(const Case&) const = default;
};

inline std::string FormatCells(const std::vector<BrickPos>& cells) {
  if (cells.empty()) return "-";
  std::string s;
  for (const BrickPos& c : cells) s += (s.empty() ? "" : ";") + std::to_string(c.x) + "," + std::to_string(c.y);
  return s;
}

inline std::string FormatPieces(const std::vector<Piece>& pieces) {
  if (pieces.empty()) return "-";
  std::string s;
  for (const Piece& p : pieces) {
    if (!s.empty()) s += ";";
    s += std::to_string(p.cell.x) + "," + std::to_string(p.cell.y);
    if (p.fell) s += "f";
    if (p.stopped) s += "s";
  }
  return s;
}

inline std::string Format(const Case& c) {
  std::ostringstream out;
  out << "level " << c.level << " stakes " << FormatCells(c.stakes) << " won " << (c.won ? 1 : 0) << " us "
      << c.runMicros << " placed " << c.placed << " sheep " << FormatPieces(c.sheep) << " wolves "
      << FormatPieces(c.wolves) << " rafts " << FormatPieces(c.rafts) << " mark " << c.markSheep;
  return out.str();
}

namespace detail {
// "x,y" followed by flag letters; returns false on anything else.
inline bool ParsePiece(const std::string& text, Piece& p) {
  std::istringstream in(text);
  char comma = 0;
  if (!(in >> p.cell.x >> comma >> p.cell.y) || comma != ',') return false;
  for (char f; in.get(f);) {
    if (f == 'f')
      p.fell = true;
    else if (f == 's')
      p.stopped = true;
    else
      return false;
  }
  return true;
}

inline bool ParseList(const std::string& text, std::vector<Piece>& out) {
  out.clear();
  if (text == "-") return true;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ';');) {
    Piece p;
    if (!ParsePiece(item, p)) return false;
    out.push_back(p);
  }
  return !out.empty();
}
}  // namespace detail

inline std::optional<Case> Parse(const std::string& line) {
  std::istringstream in(line);
  std::string key, stakes, sheep, wolves, rafts;
  Case c;
  int won = 0;
  auto expect = [&](const char* name) { return (in >> key) && key == name; };
  if (!(expect("level") && in >> c.level && expect("stakes") && in >> stakes && expect("won") && in >> won &&
        expect("us") && in >> c.runMicros && expect("placed") && in >> c.placed && expect("sheep") && in >> sheep &&
        expect("wolves") && in >> wolves && expect("rafts") && in >> rafts && expect("mark") && in >> c.markSheep))
    return std::nullopt;
  c.won = won != 0;
  std::vector<Piece> cells;
  if (!detail::ParseList(stakes, cells)) return std::nullopt;
  for (const Piece& p : cells) c.stakes.push_back(p.cell);
  if (!detail::ParseList(sheep, c.sheep) || !detail::ParseList(wolves, c.wolves) || !detail::ParseList(rafts, c.rafts))
    return std::nullopt;
  return c;
}

// Every case of a recorded file; a line that does not parse is reported in `error`.
inline std::vector<Case> ParseAll(std::istream& in, std::string& error) {
  std::vector<Case> cases;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::optional<Case> c = Parse(line);
    if (!c) {
      error = "line " + std::to_string(number) + " is not a recorded run: " + line;
      return {};
    }
    cases.push_back(std::move(*c));
  }
  return cases;
}

}  // namespace golden

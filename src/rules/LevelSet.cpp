/*
 * Judges a set of levels in two independent ways and returns the findings without changing its
 * input. CurveFaults turns each level's solver figures into a difficulty, then compares levels
 * with their neighbours and blocks with the block before, so the order of the figures matters.
 * NearDuplicates reduces each level to typed bounding boxes and compares every pair under four
 * mirrorings, letting like boxes vote for a shift.
 */
#include "rules/LevelSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rules {

// Gives 0 where no ratio can be taken, which also keeps log10 away from zero and negative values.
// 5000 runs for 50 winning sets give log10(100) = 2.
double LevelFigures::Difficulty() const {
  if (minimum < 0 || solutions <= 0 || searchNodes <= 0) return 0;
  return std::log10(static_cast<double>(searchNodes) / static_cast<double>(solutions));
}

namespace {

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string Named(const LevelFigures& f) {
  return "level " + std::to_string(f.id) + " (" + Fixed(f.Difficulty()) + ")";
}

}  // namespace

std::vector<std::string> CurveFaults(const std::vector<LevelFigures>& figures, const SetRules& rules) {
  std::vector<std::string> faults;
  const int n = static_cast<int>(figures.size());
  std::vector<double> d(n);
  for (int i = 0; i < n; ++i) d[i] = figures[i].Difficulty();

  // Starts where a full window lies before i and stops where three levels still follow: with a
  // window of 4 and 8 levels, only i = 4 is tested.
  for (int i = rules.peakWindow; i + 3 < n; ++i) {
    const bool hard =
        std::all_of(d.begin() + (i - rules.peakWindow), d.begin() + i, [&](double e) { return e < d[i]; });
    if (hard && d[i + 1] > d[i] && d[i + 2] > d[i] && d[i + 3] > d[i])
      faults.push_back("hard " + Named(figures[i]) + " is followed by three harder: " + Named(figures[i + 1]) + ", " +
                       Named(figures[i + 2]) + ", " + Named(figures[i + 3]));
  }

  // Whole blocks; a short last block joins the one before.
  const int blocks = rules.block > 0 ? std::max(1, n / rules.block) : 0;
  // With blocks of 20, 50 levels make two: indices 0 to 19 and 20 to 49. A block size of 0 or less
  // makes none, and the checks below find nothing.
  std::vector<double> mean(blocks, 0);
  for (int b = 0; b < blocks; ++b) {
    const int from = b * rules.block, to = b + 1 == blocks ? n : from + rules.block;
    for (int i = from; i < to; ++i) mean[b] += d[i];
    mean[b] /= std::max(1, to - from);
  }
  // Reads the block's first and last level, so the block must not be empty. It is called only when
  // there are at least two blocks, and then each holds rules.block levels or more.
  auto span = [&](int b) {
    const int from = b * rules.block, to = b + 1 == blocks ? n : from + rules.block;
    return "levels " + std::to_string(figures[from].id) + "-" + std::to_string(figures[to - 1].id);
  };
  for (int b = 1; b < blocks; ++b)
    if (mean[b] < mean[b - 1] - rules.blockDip)
      faults.push_back("mean difficulty falls from " + Fixed(mean[b - 1]) + " (" + span(b - 1) + ") to " +
                       Fixed(mean[b]) + " (" + span(b) + ")");
  std::vector<double> slack(blocks, 0);
  for (int b = 0; b < blocks; ++b) {
    const int from = b * rules.block, to = b + 1 == blocks ? n : from + rules.block;
    for (int i = from; i < to; ++i) slack[b] += figures[i].slack();
    slack[b] /= std::max(1, to - from);
    if (b > 0 && slack[b] > slack[b - 1])
      faults.push_back("mean slack rises from " + Fixed(slack[b - 1]) + " (" + span(b - 1) + ") to " + Fixed(slack[b]) +
                       " (" + span(b) + ")");
  }
  // Only the two end blocks count here: with a first mean of 1.20 and a rise of 1.0, a last mean
  // of 2.10 is a fault.
  if (blocks > 1 && mean[blocks - 1] < mean[0] + rules.rise)
    faults.push_back("mean difficulty rises only from " + Fixed(mean[0]) + " (" + span(0) + ") to " +
                     Fixed(mean[blocks - 1]) + " (" + span(blocks - 1) + ")");
  return faults;
}

namespace {

struct Element {
  int type, x0, y0, x1, y1;
};

struct Layout {
  int id = 0, width = 0, height = 0;
  std::vector<Element> elements;
  std::array<int, 10> perType{};
};

Layout LayOut(const LevelConfig& level, const KindTable& kinds) {
  Layout l;
  l.id = level.id;
  l.width = level.width;
  l.height = level.height;
  for (const BrickConfig& brick : level.bricks) {
    const Kind* kind = kinds.Find(brick.id);
    if (!kind) continue;
    // The box starts inside out, so the first cell visited sets all four sides; x1 stays -1 when
    // there is none.
    Element e{static_cast<int>(kind->type), kBoardSize, kBoardSize, -1, -1};
    ForEachFootprintCell(brick.x, brick.y, *kind, [&](int x, int y) {
      e.x0 = std::min(e.x0, x), e.y0 = std::min(e.y0, y), e.x1 = std::max(e.x1, x), e.y1 = std::max(e.y1, y);
    });
    if (e.x1 < 0 || e.type < 0 || e.type >= 10) continue;
    l.elements.push_back(e);
    ++l.perType[e.type];
  }
  return l;
}

// Bit 1 of `how` flips columns and bit 2 flips rows; the same number indexes kHow. Opposite sides
// trade places so that x0 stays the smaller: at width 10, columns 2 to 3 become 6 to 7.
Element Mirror(Element e, int width, int height, int how) {
  if (how & 1) e = {e.type, width - 1 - e.x1, e.y0, width - 1 - e.x0, e.y1};
  if (how & 2) e = {e.type, e.x0, height - 1 - e.y1, e.x1, height - 1 - e.y0};
  return e;
}

constexpr const char* kHow[] = {"as they stand", "mirrored left to right", "mirrored top to bottom",
                                "turned half round"};
constexpr int kShifts = 4 * kBoardSize - 1;  // shifts from -(2 * 24 - 1) to 2 * 24 - 1

}  // namespace

std::vector<NearDuplicate> NearDuplicates(const std::vector<LevelConfig>& levels, const KindTable& kinds, int maxDiff) {
  std::vector<Layout> layouts;
  layouts.reserve(levels.size());
  for (const LevelConfig& level : levels) layouts.push_back(LayOut(level, kinds));

  std::vector<NearDuplicate> found;
  std::vector<int> votes(kShifts * kShifts, 0);
  std::vector<int> touched;
  for (size_t i = 0; i < layouts.size(); ++i)
    for (size_t j = i + 1; j < layouts.size(); ++j) {
      const Layout& a = layouts[i];
      const Layout& b = layouts[j];
      // Each differing element changes the counts of at most two types by one.
      int countGap = 0;
      for (int t = 0; t < 10; ++t) countGap += std::abs(a.perType[t] - b.perType[t]);
      if (countGap > 2 * maxDiff) continue;
      const int size = static_cast<int>(std::max(a.elements.size(), b.elements.size()));
      NearDuplicate best{a.id, b.id, size + 1, ""};
      for (int how = 0; how < 4; ++how) {
        // Every pair of like elements votes for the shift that lays one on the other; the shift
        // with most votes matches most elements.
        int top = 0, topShift = 0;
        for (const Element& raw : a.elements) {
          const Element e = Mirror(raw, a.width, a.height, how);
          for (const Element& f : b.elements) {
            if (f.type != e.type || f.x1 - f.x0 != e.x1 - e.x0 || f.y1 - f.y0 != e.y1 - e.y0) continue;
            // Packs both offsets into one index, each raised by 47 so that / and % can recover it:
            // (3, -1) becomes 50 * 95 + 46 = 4796.
            const int shift = (f.x0 - e.x0 + kShifts / 2) * kShifts + (f.y0 - e.y0 + kShifts / 2);
            if (votes[shift]++ == 0) touched.push_back(shift);
            if (votes[shift] > top) top = votes[shift], topShift = shift;
          }
        }
        // The counts are shared by all pairs and mirrorings, so they must be back at zero here;
        // clearing only the touched ones spares a pass over all 9025.
        for (int s : touched) votes[s] = 0;
        touched.clear();
        // Strictly fewer, so on a tie the earlier mirroring stays, "as they stand" first of all.
        // With 10 and 9 elements and 8 votes, 2 differ.
        if (size - top < best.differing) {
          best.differing = size - top;
          const int dx = topShift / kShifts - kShifts / 2, dy = topShift % kShifts - kShifts / 2;
          best.how = kHow[how];
          if (dx || dy) best.how += ", shifted by (" + std::to_string(dx) + ", " + std::to_string(dy) + ")";
        }
      }
      if (best.differing <= maxDiff) found.push_back(best);
    }
  return found;
}

}  // namespace rules

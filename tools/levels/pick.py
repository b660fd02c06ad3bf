"""Chooses the built-in level set after the lessons from the generator's kept drafts: a curve of
difficulty that rises from the lessons to the end, a hard level every few levels with a rest after
it, more stakes as the game goes on, and a slack that falls to none.

  python3 pick.py POOL.json [POOL.json ...]   writes levelset.json (levels 31 on, in order)

The built-in set was picked from drafts.json, the drafts generate.py kept.

A draft is one of generate.py's records: its map and the figures the levels tool measured.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "levelset.json")
FIRST, LAST = 31, 200

# The solver's work on one level (runs to prove the minimum and to count its winning sets) is
# kept small, so that the report of the whole set runs in seconds.
MAX_COST = 40000
MAX_SOLUTIONS = 60
# The first levels after the lessons start about as hard as the hardest lessons.
LOWEST = 2.0
# Rank among the levels left (by difficulty) that each place of a run of five takes.
RANKS = (2, 2, 2, 14, 0)


def cost(d):
    return d["nodes"] + d["solutions"] * 10 ** d["difficulty"]


def most_stakes(i):
    """The stakes a level is meant to need at most: from four after the lessons, one more every
    fifteen levels."""
    return 4 + (i - FIRST) // 15


def slack(i):
    """Stakes to spare beyond the fewest: one until level 100, then none on the hard levels, then
    one on the rests only, and none in the last forty."""
    spike, rest = (i - FIRST) % 5 == 3, (i - FIRST) % 5 == 4
    if i <= 100:
        return 1
    if i <= 140:
        return 0 if spike else 1
    if i <= 160:
        return 1 if rest else 0
    return 0


def alike(a, b):
    """Drafts of one lineage: maps of one size that differ in a few cells or share most of their
    fences (the generator grows drafts from others by small changes)."""
    ra, rb = a.splitlines(), b.splitlines()
    if len(ra) != len(rb) or len(ra[0]) != len(rb[0]):
        return False
    if sum(x != y for p, q in zip(ra, rb) for x, y in zip(p, q)) <= 12:
        return True
    fa = {(i, j) for i, r in enumerate(ra) for j, c in enumerate(r) if c in "#~|"}
    fb = {(i, j) for i, r in enumerate(rb) for j, c in enumerate(r) if c in "#~|"}
    return bool(fa | fb) and len(fa & fb) >= 0.75 * len(fa | fb)


def variety(m):
    """A draw towards the kinds of board that are rarer in the pool: rafts, rivers, grass."""
    return 0.5 * any(c in m for c in "^v") + 0.2 * any(c in m for c in "~|") + 0.2 * any(c in m for c in "Gg")


def boxed(drafts):
    """The maps whose first solution only walls animals in where they stand (every stake beside a
    wolf or a sheep): solved at first sight."""
    from board import build_level, to_map
    import levelstool
    levels = [build_level(n, d["map"].replace("+", "."), d["minimum"]) for n, d in enumerate(drafts, start=1)]
    found = levelstool.solve(levels)
    out = set()
    for lv, d in zip(levels, drafts):
        cells = found.get(lv["id"], {}).get("cells", [])
        rows = d["map"].replace("+", ".").splitlines()
        h = len(rows)

        def at(x, y):
            return rows[h - 1 - y][x] if 0 <= y < h and 0 <= x < len(rows[0]) else "#"

        def beside(c):
            x, y = to_map(lv, *c)
            return any(at(x + dx, y + dy) in "SW" for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))

        if cells and all(beside(c) for c in cells):
            out.add(d["map"])
    return out


def choose(pool, count):
    """`count` drafts of distinct lineages spread over the range of difficulty, with enough that
    need many stakes: the wanted difficulties are even steps from the easiest kept to the
    hardest, and each step takes the nearest draft not yet taken, more stakes breaking ties."""
    drafts = []
    for d in sorted(pool, key=lambda d: (-d["minimum"], d["difficulty"], d["map"])):
        if cost(d) > MAX_COST or d["solutions"] > MAX_SOLUTIONS or d["minimum"] < 2:
            continue
        if any(alike(d["map"], e["map"]) for e in drafts):
            continue
        drafts.append(d)
    plain = boxed(drafts)
    drafts = [d for d in drafts if d["map"] not in plain]
    print("%d drafts of distinct lineages, %d of them left out: their stakes only wall animals in" % (len(drafts) + len(plain), len(plain)))
    if len(drafts) < count:
        sys.exit("the pool holds %d drafts of distinct lineages; %d wanted" % (len(drafts), count))
    lo, hi = LOWEST, max(d["difficulty"] for d in drafts)
    chosen, used = [], set()
    for n in range(count):
        want = lo + (hi - lo) * n / (count - 1)
        # Past the first stretch, prefer drafts that need many stakes.
        want_k = 3.5 + 4 * n / (count - 1)

        def miss(j):
            k = drafts[j]["minimum"]
            return (abs(drafts[j]["difficulty"] - want) + 0.25 * max(0, want_k - k) + 0.3 * max(0, k - want_k - 1)
                    - variety(drafts[j]["map"]))

        j = min((j for j in range(len(drafts)) if j not in used), key=miss)
        used.add(j)
        chosen.append(drafts[j])
    chosen.sort(key=lambda d: (d["difficulty"], d["minimum"]))
    # In play order: in each run of five, three levels from the easiest left, then a hard one
    # from further up, then a rest, the easiest left; among a few of about the wanted rank, the
    # one whose stakes suit its place best.
    # The last level is the finale, the hardest of those that need many stakes.
    finale = max((d for d in chosen if d["minimum"] >= 6), key=lambda d: d["difficulty"], default=chosen[-1])
    out, left = [], [d for d in chosen if d is not finale]
    for n in range(count - 1):
        rank = RANKS[n % 5]
        cap = most_stakes(FIRST + n)
        near = left[rank:rank + 3] or left[-1:]
        best = min(near, key=lambda d: (max(0, d["minimum"] - cap), d["difficulty"]))
        left.remove(best)
        out.append(best)
    out.append(finale)
    return out


def hard_levels(ds, window=4):
    return {i for i in range(window, len(ds)) if all(ds[j] < ds[i] for j in range(i - window, i))}


def curve_breaks(ds, window=4):
    return [i for i in sorted(hard_levels(ds, window)) if i + 3 < len(ds) and all(ds[i + k] > ds[i] for k in (1, 2, 3))]


def smooth(chosen, lessons):
    """Swaps neighbours until no hard level is followed by three harder ones."""
    for _ in range(500):
        ds = lessons + [c["difficulty"] for c in chosen]
        breaks = curve_breaks(ds)
        if not breaks:
            return chosen
        i = breaks[0] - len(lessons)
        # Bring the easiest of the three after it forward into the rest's place.
        k = min((i + 1, i + 2, i + 3), key=lambda j: chosen[j]["difficulty"])
        lo = max(i + 1, 0)
        chosen[lo], chosen[k] = chosen[k], chosen[lo]
        if chosen[lo]["difficulty"] > ds[breaks[0]]:
            # No easier one among them: put the hard level later instead.
            chosen[i], chosen[i + 1] = chosen[i + 1], chosen[i]
    return chosen


def main():
    pool = []
    for path in sys.argv[1:]:
        pool += json.load(open(path))
    from board import build_level
    from designs import LEVELS
    from generate import report
    lessons = [build_level(n, d["map"], 12) for n, d in enumerate(LEVELS[:FIRST - 1], start=1)]
    figures = report(lessons, 10 ** 7, threads=6)
    lessons = [figures[n] for n in range(1, FIRST)]
    chosen = smooth(choose(pool, LAST - FIRST + 1), [l["difficulty"] for l in lessons])
    out = []
    for n, c in enumerate(chosen, start=FIRST):
        out.append(dict(family=c["family"], map=c["map"], slack=slack(n),
                        minimum=c["minimum"], solutions=c["solutions"], nodes=c["nodes"], difficulty=c["difficulty"]))
    with open(OUT, "w") as f:
        json.dump(out, f, indent=1)
        f.write("\n")
    five = sum(1 for n, c in enumerate(chosen, start=FIRST) if n > 60 and c["minimum"] >= 5)
    print("%d levels written to %s; %d of the %d past 60 need 5 or more stakes; solver cost %d runs"
          % (len(out), OUT, five, LAST - 60, sum(cost(c) for c in chosen)))


if __name__ == "__main__":
    main()

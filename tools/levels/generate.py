"""Level generator: proposes boards (text maps in board.py's legend) from a few families of
designs, has the game's levels tool measure each (the fewest stakes, the winning sets of that
many, the runs to prove it, the difficulty) and keeps those with the wanted figures.

  python3 generate.py OUT.json [--family NAME] [--count N] [--seed S] [--min K] [--max K]
                      [--max-nodes N] [--jobs J]

Families:
  pen     a fold of level stakes round the flock with doors; some doors hold a stone (which no
          stake can close) or a hole; wolves outside, grass inside or out
  rooms   a field cut by walls of stakes and rivers, with gaps, fords, bridges and rafts
  den     the wolves start in dens with several mouths; the flock grazes in the open, where
          fencing the sheep would take far more stakes than shutting the dens
  river   rivers across the field with bridges and rafts; the flock must cross to its grass

Each kept draft is written with its figures; pick.py chooses the level set from them.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from board import build_level, record, MapError
import levelstool

HERE = os.path.dirname(os.path.abspath(__file__))


class Grid:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.c = [["." for _ in range(w)] for _ in range(h)]  # c[row from top][col]

    def get(self, x, y):
        return self.c[self.h - 1 - y][x] if 0 <= x < self.w and 0 <= y < self.h else None

    def set(self, x, y, ch):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.c[self.h - 1 - y][x] = ch

    def free(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.get(x, y) == "."

    def empties(self, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w - 1, self.h - 1)
        return [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if self.get(x, y) == "."]

    def text(self):
        return "\n".join("".join(r) for r in self.c)


def door_fill(rng, weights):
    """What stands in a door: '.' open, 'o' a stone, 'x' a hole."""
    r = rng.random() * sum(weights)
    for ch, wgt in zip(".ox", weights):
        if r < wgt:
            return ch
        r -= wgt
    return "."


def scatter(rng, g, ch, n, box=None, spaced=True):
    spots = g.empties(box)
    rng.shuffle(spots)
    placed = []
    for (x, y) in spots:
        if len(placed) >= n:
            break
        if spaced and any(abs(x - a) + abs(y - b) < 2 for a, b in placed):
            continue
        g.set(x, y, ch)
        placed.append((x, y))
    return placed


def grass(rng, g, box, big=False):
    x0, y0, x1, y1 = box
    for _ in range(30):
        n = 2 if big else 1
        x, y = rng.randint(x0, x1 - n + 1), rng.randint(y0, y1 - n + 1)
        cells = [(x + i, y + j) for i in range(n) for j in range(n)]
        if all(g.free(a, b) for a, b in cells):
            for a, b in cells:
                g.set(a, b, "g" if big else "G")
            return True
    return False


def pen(rng):
    w, h = rng.randint(11, 20), rng.randint(11, 20)
    g = Grid(w, h)
    pw, ph = rng.randint(4, min(9, w - 4)), rng.randint(4, min(9, h - 4))
    px, py = rng.randint(0, w - pw), rng.randint(0, h - ph)
    ring = [(x, py) for x in range(px, px + pw)] + [(x, py + ph - 1) for x in range(px, px + pw)]
    ring += [(px, y) for y in range(py + 1, py + ph - 1)] + [(px + pw - 1, y) for y in range(py + 1, py + ph - 1)]
    for (x, y) in ring:
        g.set(x, y, "#")
    sides = [c for c in ring if c not in ((px, py), (px + pw - 1, py), (px, py + ph - 1), (px + pw - 1, py + ph - 1))]
    rng.shuffle(sides)
    doors = rng.randint(2, 5)
    for (x, y) in sides[:doors]:
        width = rng.choice([1, 1, 2, 3])
        horizontal = y in (py, py + ph - 1)
        fill = door_fill(rng, (5, 3, 1.5))
        for k in range(width):
            cx, cy = (x + k, y) if horizontal else (x, y + k)
            if (cx, cy) in sides:
                g.set(cx, cy, fill if k == 0 else ".")
    inside = (px + 1, py + 1, px + pw - 2, py + ph - 2)
    scatter(rng, g, "S", rng.randint(1, 3), inside)
    if rng.random() < 0.6:
        grass(rng, g, inside, big=rng.random() < 0.3)
    elif rng.random() < 0.5:
        grass(rng, g, (0, 0, w - 1, h - 1))
    outside = [c for c in g.empties() if not (px <= c[0] < px + pw and py <= c[1] < py + ph)]
    rng.shuffle(outside)
    for (x, y) in outside[:rng.randint(1, 4)]:
        g.set(x, y, "W")
    scatter(rng, g, "o", rng.randint(0, 4))
    if rng.random() < 0.4:
        scatter(rng, g, "x", rng.randint(1, 2))
    return g


def fold(rng, g, x0, y0, pw, ph, doors, fills=(5, 3, 1.5)):
    """A rectangle of level stakes with `doors` openings (1-3 cells; the first cell of some holds
    a stone or a hole); returns its inner box."""
    ring = [(x, y0) for x in range(x0, x0 + pw)] + [(x, y0 + ph - 1) for x in range(x0, x0 + pw)]
    ring += [(x0, y) for y in range(y0 + 1, y0 + ph - 1)] + [(x0 + pw - 1, y) for y in range(y0 + 1, y0 + ph - 1)]
    for (x, y) in ring:
        g.set(x, y, "#")
    corners = ((x0, y0), (x0 + pw - 1, y0), (x0, y0 + ph - 1), (x0 + pw - 1, y0 + ph - 1))
    sides = [c for c in ring if c not in corners and 0 < c[0] < g.w - 1 and 0 < c[1] < g.h - 1]
    rng.shuffle(sides)
    made = []
    for (x, y) in sides:
        if len(made) >= doors:
            break
        if any(abs(x - a) + abs(y - b) < 3 for a, b in made):
            continue
        width = rng.choice([1, 1, 2, 2, 3])
        horizontal = y in (y0, y0 + ph - 1)
        fill = door_fill(rng, fills)
        for k in range(width):
            cx, cy = (x + k, y) if horizontal else (x, y + k)
            if (cx, cy) in sides:
                g.set(cx, cy, fill if k == 0 else ".")
        made.append((x, y))
    return (x0 + 1, y0 + 1, x0 + pw - 2, y0 + ph - 2)


def boxes(rng, w, h, n, lo, hi):
    """Up to n rectangles inside w x h that keep a cell apart: (x0, y0, w, h)."""
    out = []
    for _ in range(40 * n):
        if len(out) >= n:
            break
        bw, bh = rng.randint(lo, hi), rng.randint(lo, hi)
        if bw > w - 2 or bh > h - 2:
            continue
        x0, y0 = rng.randint(1, w - bw - 1), rng.randint(1, h - bh - 1)
        if any(x0 < a + c + 1 and a < x0 + bw + 1 and y0 < b + d + 1 and b < y0 + bh + 1 for a, b, c, d in out):
            continue
        out.append((x0, y0, bw, bh))
    return out


def pens(rng):
    """Two or three folds, each with its flock and doors; wolves roam between them."""
    w, h = rng.randint(15, 22), rng.randint(15, 22)
    g = Grid(w, h)
    folds = boxes(rng, w, h, rng.randint(2, 3), 5, 8)
    for (x0, y0, bw, bh) in folds:
        inner = fold(rng, g, x0, y0, bw, bh, rng.randint(1, 3))
        scatter(rng, g, "S", rng.randint(1, 2), inner)
        if rng.random() < 0.35:
            grass(rng, g, inner)
    spots = [c for c in g.empties() if not any(a <= c[0] < a + c2 and b <= c[1] < b + d for a, b, c2, d in folds)]
    rng.shuffle(spots)
    for (x, y) in spots[:rng.randint(2, 4)]:
        g.set(x, y, "W")
    scatter(rng, g, "o", rng.randint(0, 4))
    return g


def dens(rng):
    """Two or three dens of wolves with two or three mouths each; the flock in the open."""
    w, h = rng.randint(15, 22), rng.randint(15, 22)
    g = Grid(w, h)
    ds = boxes(rng, w, h, rng.randint(2, 3), 4, 6)
    for (x0, y0, bw, bh) in ds:
        inner = fold(rng, g, x0, y0, bw, bh, rng.randint(2, 3), fills=(6, 2, 1.5))
        scatter(rng, g, "W", rng.randint(1, 2), inner, spaced=False)
    spots = [c for c in g.empties() if not any(a <= c[0] < a + c2 and b <= c[1] < b + d for a, b, c2, d in ds)]
    rng.shuffle(spots)
    for (x, y) in spots[:rng.randint(2, 5)]:
        g.set(x, y, "S")
    if rng.random() < 0.4:
        grass(rng, g, (0, 0, w - 1, h - 1), big=rng.random() < 0.5)
    scatter(rng, g, "o", rng.randint(0, 5))
    return g


def wall(rng, g, horizontal, at, kind, gaps, lo=None, hi=None):
    """A wall of stakes ('#') or a river across the map (or from lo to hi) with gaps."""
    n = g.w if horizontal else g.h
    lo = 0 if lo is None else lo
    hi = n - 1 if hi is None else hi
    cells = [(i, at) if horizontal else (at, i) for i in range(lo, hi + 1)]
    for (x, y) in cells:
        if g.get(x, y) == ".":
            g.set(x, y, "#" if kind == "wood" else ("~" if horizontal else "|"))
    inner = cells[1:-1]
    rng.shuffle(inner)
    made = []
    for (x, y) in inner:
        if len(made) >= gaps:
            break
        if any(abs(x - a) + abs(y - b) < 3 for a, b in made):
            continue
        if kind == "wood":
            width = rng.choice([1, 1, 2, 3])
            fill = door_fill(rng, (5, 2.5, 1.5))
            for k in range(width):
                cx, cy = (x + k, y) if horizontal else (x, y + k)
                if g.get(cx, cy) == "#":
                    g.set(cx, cy, fill if k == 0 else ".")
        else:
            ch = rng.choice(["=", ".", "."] if horizontal else ["H", ".", "."])
            g.set(x, y, ch)
        made.append((x, y))


def rooms(rng):
    w, h = rng.randint(12, 22), rng.randint(12, 22)
    g = Grid(w, h)
    for _ in range(rng.randint(1, 3)):
        horizontal = rng.random() < 0.5
        n = g.h if horizontal else g.w
        at = rng.randint(2, n - 3)
        full = rng.random() < 0.6
        m = g.w if horizontal else g.h
        lo, hi = (None, None) if full else ((0, rng.randint(m // 2, m - 3)) if rng.random() < 0.5 else (rng.randint(2, m // 2), m - 1))
        kind = "wood" if rng.random() < 0.65 else "river"
        wall(rng, g, horizontal, at, kind, rng.randint(1, 3), lo, hi)
    scatter(rng, g, "S", rng.randint(1, 4))
    scatter(rng, g, "W", rng.randint(1, 4))
    for _ in range(rng.randint(0, 2)):
        grass(rng, g, (0, 0, w - 1, h - 1), big=rng.random() < 0.3)
    scatter(rng, g, "o", rng.randint(0, 5))
    if rng.random() < 0.3:
        scatter(rng, g, "x", rng.randint(1, 2))
    return g


def den(rng):
    w, h = rng.randint(13, 22), rng.randint(13, 22)
    g = Grid(w, h)
    dens = []
    for _ in range(rng.randint(1, 3)):
        dw, dh = rng.randint(4, 6), rng.randint(4, 6)
        x0, y0 = rng.randint(1, w - dw - 1), rng.randint(h // 2, h - dh - 1)
        if any(x0 < a + c + 1 and a < x0 + dw + 1 and y0 < b + d + 1 and b < y0 + dh + 1 for a, b, c, d in dens):
            continue
        dens.append((x0, y0, dw, dh))
        ring = set()
        for x in range(x0, x0 + dw):
            ring.add((x, y0))
            ring.add((x, y0 + dh - 1))
        for y in range(y0, y0 + dh):
            ring.add((x0, y))
            ring.add((x0 + dw - 1, y))
        for (x, y) in ring:
            g.set(x, y, "#")
        sides = sorted(c for c in ring if not (c[0] in (x0, x0 + dw - 1) and c[1] in (y0, y0 + dh - 1)))
        rng.shuffle(sides)
        for (x, y) in sides[:rng.randint(2, 4)]:
            g.set(x, y, door_fill(rng, (6, 2, 1.5)))
        scatter(rng, g, "W", rng.randint(1, 2), (x0 + 1, y0 + 1, x0 + dw - 2, y0 + dh - 2), spaced=False)
    scatter(rng, g, "S", rng.randint(2, 5), (0, 0, w - 1, h // 2))
    if rng.random() < 0.5:
        grass(rng, g, (0, 0, w - 1, h // 2), big=rng.random() < 0.4)
    scatter(rng, g, "o", rng.randint(0, 6))
    if rng.random() < 0.5:
        wall(rng, g, True, rng.randint(2, h // 2), "wood", rng.randint(2, 3), *sorted(rng.sample(range(w), 2)))
    return g


def river(rng):
    w, h = rng.randint(12, 22), rng.randint(12, 22)
    g = Grid(w, h)
    for _ in range(rng.randint(1, 2)):
        at = rng.randint(3, h - 4)
        wall(rng, g, True, at, "river", rng.randint(1, 3))
    # A vertical river with a raft, somewhere.
    if rng.random() < 0.8:
        x = rng.randint(1, w - 2)
        y0 = rng.randint(0, h // 2)
        length = rng.randint(3, 6)
        cells = [(x, y) for y in range(y0, min(h, y0 + length))]
        if all(g.get(a, b) in ".~" for a, b in cells) and len(cells) >= 3:
            for (a, b) in cells:
                g.set(a, b, "|")
            up = rng.random() < 0.5
            a, b = cells[0] if up else cells[-1]
            g.set(a, b, "^" if up else "v")
    top, bottom = (0, h // 2, w - 1, h - 1), (0, 0, w - 1, h // 2 - 1)
    a, b = (top, bottom) if rng.random() < 0.5 else (bottom, top)
    scatter(rng, g, "S", rng.randint(1, 3), a)
    grass(rng, g, b, big=rng.random() < 0.4)
    scatter(rng, g, "W", rng.randint(1, 3))
    scatter(rng, g, "o", rng.randint(0, 4))
    if rng.random() < 0.3:
        scatter(rng, g, "x", 1)
    return g


def mutate(rng, text):
    """A kept draft changed in one to three ways: a wolf more or moved, a door opened in a fold, a
    stone set in an open door, a sheep more."""
    rows = [list(r) for r in text.splitlines()]
    h, w = len(rows), len(rows[0])
    cells = [(x, y) for y in range(h) for x in range(w)]

    def near(x, y, ch):
        return any(0 <= x + dx < w and 0 <= y + dy < h and rows[y + dy][x + dx] == ch
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))

    for _ in range(rng.randint(1, 3)):
        kind = rng.choice(["wolf", "wolf", "move", "door", "stone", "sheep"])
        empty = [(x, y) for (x, y) in cells if rows[y][x] == "."]
        if kind in ("wolf", "sheep") and empty:
            x, y = rng.choice(empty)
            rows[y][x] = "W" if kind == "wolf" else "S"
        elif kind == "move":
            wolves = [(x, y) for (x, y) in cells if rows[y][x] == "W"]
            if wolves and empty:
                (x, y), (a, b) = rng.choice(wolves), rng.choice(empty)
                rows[y][x], rows[b][a] = ".", "W"
        elif kind == "door":
            walls = [(x, y) for (x, y) in cells if rows[y][x] == "#" and (near(x, y, "#") or near(x, y, "."))]
            if walls:
                x, y = rng.choice(walls)
                rows[y][x] = "."
        elif kind == "stone":
            doors = [(x, y) for (x, y) in empty if near(x, y, "#")]
            if doors:
                x, y = rng.choice(doors)
                rows[y][x] = "o"
    return "\n".join("".join(r) for r in rows)


def ferry(rng):
    """A river across the field that only rafts (and maybe a ford or bridge) cross; the flock
    waits on one bank, its grass on the other, wolves on both."""
    w, h = rng.randint(9, 14), rng.randint(10, 15)
    g = Grid(w, h)
    r = rng.randint(4, h - 5)
    for x in range(w):
        g.set(x, r, "~")
    cols = rng.sample(range(1, w - 1), rng.randint(1, 2))
    down = rng.random() < 0.5
    for c in cols:
        a, b = rng.randint(1, 2), rng.randint(1, 2)
        for y in range(r - a, r + b + 1):
            g.set(c, y, "|")
        g.set(c, r + b if down else r - a, "v" if down else "^")
    if rng.random() < 0.5:
        x = rng.choice([x for x in range(1, w - 1) if all(abs(x - c) > 1 for c in cols)] or [0])
        g.set(x, r, rng.choice(["=", "."]))
    start = (0, r + 1, w - 1, h - 1) if down else (0, 0, w - 1, r - 1)
    goal = (0, 0, w - 1, r - 1) if down else (0, r + 1, w - 1, h - 1)
    scatter(rng, g, "S", rng.randint(1, 3), start)
    grass(rng, g, goal, big=rng.random() < 0.5)
    scatter(rng, g, "W", rng.randint(1, 2), start)
    scatter(rng, g, "W", rng.randint(0, 2), goal)
    scatter(rng, g, "o", rng.randint(0, 4))
    for bank in (start, goal):
        if rng.random() < 0.7:
            x0, y0, x1, y1 = bank
            at = rng.randint(x0 + 2, x1 - 2)
            wall(rng, g, False, at, "wood", rng.randint(1, 2), y0, y1)
    return g


FAMILIES = {"pen": pen, "rooms": rooms, "den": den, "river": river, "pens": pens, "dens": dens, "ferry": ferry}


def tool(command, levels, max_nodes, threads):
    """Runs one levels command on drafts; its output lines."""
    with tempfile.TemporaryDirectory(prefix="corvale-gen-") as scratch:
        table = os.path.join(scratch, "levels.json")
        with open(table, "w") as f:
            json.dump([record(lv) for lv in levels], f)
        args = [levelstool.GAME, "--data-dir", os.path.join(scratch, "data"), "--levels", command, "--threads",
                str(threads), "--max-nodes", str(max_nodes), table]
        return subprocess.run(args, capture_output=True, text=True).stdout


def minimums(levels, max_nodes, threads=1):
    """The proven fewest stakes of each draft: {id: k}."""
    out = {}
    for line in tool("solve", levels, max_nodes, threads).splitlines():
        m = levelstool.SOLVED.match(line)
        if m:
            out[int(m.group(1))] = int(m.group(2))
    return out


def report(levels, max_nodes, threads=1):
    """The levels tool's report on drafts: {id: figures}."""
    class Done:
        stdout = tool("report", levels, max_nodes, threads)
    done = Done
    out, unproven = {}, set()
    for line in done.stdout.splitlines():
        parts = line.split()
        if len(parts) == 7 and parts[0].isdigit():
            out[int(parts[0])] = dict(minimum=int(parts[1]), solutions=int(parts[2]), nodes=int(parts[3]),
                                      difficulty=float(parts[6]))
        elif line.startswith("level ") and ("not proven" in line or "no win" in line):
            unproven.add(int(line.split()[1].rstrip(":")))
    return {k: v for k, v in out.items() if k not in unproven}


def valid_map(text):
    try:
        build_level(1, text)
        return True
    except MapError:
        return False


def measure(a):
    """The drafts of some files measured anew (each map once) and written to OUT."""
    seen, drafts = set(), []
    for path in a.measure:
        for d in json.load(open(path)):
            if d["map"] not in seen:
                seen.add(d["map"])
                drafts.append((d["family"], d["map"]))
    batches = [drafts[i:i + 20] for i in range(0, len(drafts), 20)]

    def run(batch):
        levels = [build_level(k, m, wood=a.max) for k, (fam, m) in enumerate(batch, start=1)]
        figs = report(levels, a.max_nodes)
        return [dict(family=fam, map=m, **figs[k]) for k, (fam, m) in enumerate(batch, start=1)
                if k in figs and a.min <= figs[k]["minimum"] <= a.max]

    kept = []
    with ThreadPoolExecutor(a.jobs) as pool:
        for got in pool.map(run, batches):
            kept.extend(got)
    with open(a.out, "w") as f:
        json.dump(kept, f, indent=1)
    print("%d drafts measured, %d in range written to %s" % (len(drafts), len(kept), a.out))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--family", default="all")
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--min", type=int, default=3)
    ap.add_argument("--max", type=int, default=8)
    ap.add_argument("--max-nodes", type=int, default=400000)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--grow", help="mutate the drafts of this file instead of proposing new ones")
    ap.add_argument("--measure", nargs="+", help="measure the drafts of these files again into OUT")
    a = ap.parse_args()
    if a.measure:
        return measure(a)
    rng = random.Random(a.seed)
    families = list(FAMILIES) if a.family == "all" else a.family.split(",")
    drafts = []
    parents = json.load(open(a.grow)) if a.grow else []
    parents = [p for p in parents if a.min - 3 <= p["minimum"] < a.max]
    while len(drafts) < a.count:
        if parents:
            p = rng.choice(parents)
            fam, m = p["family"], mutate(rng, p["map"])
            fam = fam if fam.endswith("+") else fam + "+"
        else:
            fam = rng.choice(families)
            m = FAMILIES[fam](rng).text()
        if valid_map(m):
            drafts.append((fam, m))
    batches = [drafts[i:i + 20] for i in range(0, len(drafts), 20)]

    def run(batch):
        levels = [build_level(k, m, wood=a.max) for k, (fam, m) in enumerate(batch, start=1)]
        # A cheap first look, then the full figures of those in range.
        mins = minimums(levels, a.max_nodes // 8)
        wanted = [(k, lv) for k, lv in enumerate(levels, start=1) if a.min <= mins.get(k, -1) <= a.max]
        figs = report([lv for _, lv in wanted], a.max_nodes)
        kept = []
        for k, lv in wanted:
            fam, m = batch[k - 1]
            f = figs.get(k)
            if f and a.min <= f["minimum"] <= a.max:
                kept.append(dict(family=fam, map=m, **f))
        return kept

    kept = []
    with ThreadPoolExecutor(a.jobs) as pool:
        for got in pool.map(run, batches):
            kept.extend(got)
    old = json.load(open(a.out)) if os.path.exists(a.out) else []
    with open(a.out, "w") as f:
        json.dump(old + kept, f, indent=1)
    print("%d drafts, %d kept (minimum %d-%d), %d in %s" % (len(drafts), len(kept), a.min, a.max, len(old) + len(kept), a.out))


if __name__ == "__main__":
    sys.exit(main())

"""Plays one drafted level on the Python model and shows what happens.

  python3 trylevel.py N          level N of designs.py
  python3 trylevel.py N --solve  also look for the smallest stake sets
"""
import sys

from board import build_level, render, to_map
from check import KINDS, verify, solve
from designs import LEVELS
from sim import play, SHEEP, WOLF


def show(level, stakes, title):
    r = play(level, stakes, KINDS)
    trails = []
    for e in r.lists[WOLF]:
        trails.append((e.trail, "w"))
    for e in r.lists[SHEEP]:
        trails.append((e.trail, "s"))
    print("--- %s: %s at %.1f s, ties %d" % (title, "WIN" if r.won else "fail", r.end_tick / 10, r.ties))
    for ev in r.events:
        print("   ", ev)
    print(render(level, KINDS, stakes, trails))
    return r


def main():
    n = int(sys.argv[1])
    d = LEVELS[n - 1]
    level = build_level(n, d["map"], d.get("wood"), d.get("slack", 0))
    pts = [(p["x"], p["y"]) for p in level["points"]]
    ox, oy, w, h = level["area"]
    print("level %d  %dx%d at (%d, %d)  wood %d  points %s" % (n, w, h, ox, oy, level["woodCount"], pts))
    show(level, [], "no stakes")
    show(level, pts, "solution")
    problems, notes = verify(level)
    for p in problems:
        print("PROBLEM:", p)
    for p in notes:
        print("note:", p)
    if "--solve" in sys.argv:
        i = sys.argv.index("--solve") + 1
        depth = int(sys.argv[i]) if len(sys.argv) > i and sys.argv[i].isdigit() else len(pts)
        k, sols = solve(level, depth)
        print("smallest found:", k, "solutions:", len(sols))
        for s in sols[:8]:
            print("   ", s)
        if sols:
            rows = d["map"].strip("\n").splitlines()
            h = len(rows)
            g = [list(r.replace("+", ".")) for r in rows]
            for c in sols[0]:
                x, y = to_map(level, *c)
                g[h - 1 - y][x] = "+"
            new = "\n".join("".join(r) for r in g)
            print(new)
            if "--write" in sys.argv:
                src = open("designs.py").read()
                old = d["map"].strip("\n")
                assert src.count(old) == 1, "map text is not unique in designs.py"
                open("designs.py", "w").write(src.replace(old, new))
                print("written")


if __name__ == "__main__":
    main()

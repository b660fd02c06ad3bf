"""Shows one drafted level as the game plays it (through the game's levels tool).

  python3 trylevel.py N                  level N of designs.py with its solution marked
  python3 trylevel.py N --solve          also the fewest stakes that win
  python3 trylevel.py N --solve --write  and put that solution into the map in designs.py
"""
import sys

from board import build_level, to_map
from check import verify, solve_all
from designs import LEVELS
import levelstool


def main():
    n = int(sys.argv[1])
    d = LEVELS[n - 1]
    level = build_level(n, d["map"], d.get("wood"), d.get("slack", 0))
    ox, oy, w, h = level["area"]
    print("level %d  %dx%d at (%d, %d)  wood %d" % (n, w, h, ox, oy, level["woodCount"]))
    print(levelstool.show(level))
    problems, notes = verify(level)
    for p in problems:
        print("PROBLEM:", p)
    for p in notes:
        print("note:", p)
    if "--solve" not in sys.argv:
        return
    s = solve_all([level])[n]
    print(s["line"])
    if s["minimum"] is None:
        return
    rows = d["map"].strip("\n").splitlines()
    g = [list(r.replace("+", ".")) for r in rows]
    for c in s["cells"]:
        x, y = to_map(level, *c)
        g[len(rows) - 1 - y][x] = "+"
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

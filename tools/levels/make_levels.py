"""Builds the level tables: the lessons of designs.py (levels 1-30) and then the set pick.py chose
from the generator's drafts (levelset.json), each map centred on the 24x24 board in its paddock.
Checks every level (the map here, the runs on the game's levels tool, build/corvale-game) and
writes assets/Corvale/Config/LevelConfigs.json (levels 1-100) and LevelConfigs_2.json (the rest).

  python3 make_levels.py            check and write
  python3 make_levels.py --check    check only
  python3 make_levels.py --solve    also report the fewest stakes that win each level
"""
import json
import os
import sys

from board import build_level
from check import verify_all, solve_all
from designs import LEVELS
from levelstool import ToolError

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.join(HERE, "..", "..", "assets", "Corvale", "Config")
FIRST_FILE_LAST_ID = 100
LESSONS = 30
# The allowance a draft is solved with before its own is set.
SEARCH_WOOD = 12


def lesson_slack(n, design):
    """Generous early: two stakes to spare in the first ten lessons, one in the rest."""
    return max(design.get("slack", 0), 2 if n <= 10 else 1)


def designs():
    """Every level's design in play order: map, note, slack."""
    out = [dict(d, slack=lesson_slack(n, d)) for n, d in enumerate(LEVELS[:LESSONS], start=1)]
    with open(os.path.join(HERE, "levelset.json")) as f:
        for d in json.load(f):
            # The solver gives drafts their points; a '+' a draft's seed carried is an empty cell.
            out.append(dict(map=d["map"].replace("+", "."), note=d["family"], slack=d["slack"]))
    return out


def dump(levels):
    out = ["["]
    for i, lv in enumerate(levels):
        bricks = ",\n".join('      {"x": %d, "y": %d, "id": %d, "f": %d}' % (b["x"], b["y"], b["id"], b["f"])
                            for b in lv["bricks"])
        points = ", ".join('{"x": %d, "y": %d}' % (p["x"], p["y"]) for p in lv["points"])
        out.append('  {\n    "id": %d, "width": %d, "height": %d, "woodCount": %d,\n'
                   '    "bricks": [\n%s\n    ],\n    "points": [%s]\n  }%s'
                   % (lv["id"], lv["width"], lv["height"], lv["woodCount"], bricks, points,
                      "," if i + 1 < len(levels) else ""))
    out.append("]")
    return "\n".join(out) + "\n"


def main():
    chosen = designs()
    levels = [build_level(n, d["map"], d.get("wood"), d.get("slack", 0)) for n, d in enumerate(chosen, start=1)]
    try:
        # Drafts carry no solution: the solver's first minimal set becomes their points.
        unsolved = [lv for lv in levels if not lv["points"]]
        for lv in unsolved:
            lv["woodCount"] = SEARCH_WOOD
        found = solve_all(unsolved)
        for lv in unsolved:
            s = found.get(lv["id"])
            if not s or s["minimum"] is None:
                print("level %d: the solver found no win" % lv["id"])
                return 1
            lv["points"] = [{"x": x, "y": y} for (x, y) in s["cells"]]
            lv["woodCount"] = s["minimum"] + chosen[lv["id"] - 1].get("slack", 0)
        checked = verify_all(levels)
        solved = solve_all(levels) if "--solve" in sys.argv else {}
    except ToolError as e:
        print(e)
        return 2
    failed = 0
    for n, (d, lv) in enumerate(zip(chosen, levels), start=1):
        problems, notes = checked[n]
        line = "%2d %2dx%-2d wood %d pts %d  %-44s" % (n, lv["area"][2], lv["area"][3], lv["woodCount"],
                                                     len(lv["points"]), d.get("note", ""))
        if "--solve" in sys.argv:
            s = solved.get(n, {})
            line += " min %s (%d nodes)" % (s.get("minimum"), s.get("nodes", 0))
        print(line + ("  OK" if not problems else "  PROBLEMS"))
        for p in problems:
            print("     !", p)
        for p in notes:
            print("     -", p)
        failed += bool(problems)
    print("%d levels, %d with problems" % (len(levels), failed))
    if "--check" in sys.argv or "--solve" in sys.argv or failed:
        return 1 if failed else 0
    with open(os.path.join(CONFIG, "LevelConfigs.json"), "w") as f:
        f.write(dump(levels[:FIRST_FILE_LAST_ID]))
    with open(os.path.join(CONFIG, "LevelConfigs_2.json"), "w") as f:
        f.write(dump(levels[FIRST_FILE_LAST_ID:]))
    print("wrote %d + %d levels" % (min(len(levels), FIRST_FILE_LAST_ID), max(0, len(levels) - FIRST_FILE_LAST_ID)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Compares the Python model with the game: plays many stake sets of the designed levels through
`corvale-game --levels check FILE` and reports every set where the two disagree.

  python3 crosscheck.py [SETS_PER_LEVEL] [SEED]
"""
import json
import os
import random
import re
import subprocess
import sys
import tempfile

from board import build_level, record
from check import placeable, KINDS
from designs import LEVELS
from sim import play, SHEEP, WOLF

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "build", "corvale-game")


def stake_sets(level, n, rng):
    pts = [(p["x"], p["y"]) for p in level["points"]]
    free = sorted(placeable(level))
    near = set()
    for r in (play(level, []), play(level, pts)):
        for t in (SHEEP, WOLF):
            for e in r.lists[t]:
                for (x, y) in e.trail:
                    for dx in (-1, 0, 1):
                        for dy in (-1, 0, 1):
                            near.add((x + dx, y + dy))
    near = sorted(c for c in near if c in set(free)) or free
    out = [pts]
    for i in range(len(pts)):
        out.append(pts[:i] + pts[i + 1:])
    while len(out) < n:
        k = rng.randint(1, max(1, len(pts) + 2))
        base = rng.sample(pts, rng.randint(0, len(pts))) if pts and rng.random() < 0.6 else []
        extra = rng.sample(near, min(len(near), max(0, k - len(base))))
        s = list(dict.fromkeys(base + extra))
        out.append(s)
    return out


def main():
    per = int(sys.argv[1]) if len(sys.argv) > 1 else 12
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    records, expect = [], {}
    for n, d in enumerate(LEVELS, start=1):
        level = build_level(n, d["map"], d.get("wood"), d.get("slack", 0))
        for j, stakes in enumerate(stake_sets(level, per, rng)):
            rid = n * 1000 + j
            rec = dict(record(level), id=rid, woodCount=max(len(stakes), 1),
                       points=[{"x": x, "y": y} for (x, y) in stakes])
            records.append(rec)
            expect[rid] = (play(level, stakes).won, stakes)
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(records, f)
        path = f.name
    try:
        out = subprocess.run([GAME, "--levels", "check", path], capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    bad = 0
    seen = 0
    for line in out.splitlines():
        m = re.match(r"level (\d+) (ok|FAILED: (.*))$", line)
        if not m:
            continue
        rid = int(m.group(1))
        won = not (m.group(3) and ("loses with its solution" in m.group(3) or "solution:" in m.group(3)
                                    or "does not end" in m.group(3)))
        seen += 1
        if won != expect[rid][0]:
            bad += 1
            print("level %d stakes %s: game %s, model %s" % (rid // 1000, expect[rid][1],
                                                           "wins" if won else "loses",
                                                           "wins" if expect[rid][0] else "loses"))
    print("%d stake sets compared, %d disagree" % (seen, bad))
    return 1 if bad or seen != len(records) else 0


if __name__ == "__main__":
    sys.exit(main())

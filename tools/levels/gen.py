"""Drafting aid: fills the '?' cells of a template map at random with the given pieces and keeps
the drafts whose fewest winning stakes are the wanted number, the hardest searches first.

  python3 gen.py TEMPLATE_FILE "o=2-4,x=1,W=2,.@!=2" TARGET_STAKES [TRIES] [SEED]

The template uses the map legend of board.py; '?' cells are empty and '!' cells are level stakes
unless a piece lands there. A piece "CH@M=LO-HI" puts LO to HI pieces CH on cells marked M
(M is '?' when left out). The drafts are solved by the game's levels tool (levelstool.py).
"""
import random
import sys

from board import build_level, to_map, MapError
from check import solve_all

# Each draft's search stops here: a draft that needs more is not one to keep.
MAX_NODES = 2000000


def parse_pieces(text):
    out = []
    for part in text.split(","):
        lhs, rng = part.rsplit("=", 1)
        ch, _, mark = lhs.partition("@")
        lo, _, hi = rng.partition("-")
        out.append((ch, mark or "?", int(lo), int(hi or lo)))
    return out


def fill(template, pieces, rng):
    rows = [list(r) for r in template.strip("\n").splitlines()]
    spots = {}
    for i, r in enumerate(rows):
        for j, c in enumerate(r):
            if c in "?!":
                spots.setdefault(c, []).append((i, j))
    for v in spots.values():
        rng.shuffle(v)
    for ch, mark, lo, hi in pieces:
        for _ in range(rng.randint(lo, hi)):
            if spots.get(mark):
                i, j = spots[mark].pop()
                rows[i][j] = ch
    return "\n".join("".join(r).replace("?", ".").replace("!", "#") for r in rows)


def marked(m, level, cells):
    """The map with the solution's stakes as '+'."""
    rows = [list(r) for r in m.splitlines()]
    for (x, y) in cells:
        mx, my = to_map(level, x, y)
        rows[len(rows) - 1 - my][mx] = "+"
    return "\n".join("".join(r) for r in rows)


def main():
    template = open(sys.argv[1]).read()
    pieces = parse_pieces(sys.argv[2])
    target = int(sys.argv[3])
    tries = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    drafts = []
    for m in (fill(template, pieces, rng) for _ in range(tries)):
        try:
            drafts.append((m, build_level(len(drafts) + 1, m, wood=target)))
        except MapError:
            pass
    solved = solve_all([lv for _, lv in drafts], MAX_NODES)
    found = []
    for m, lv in drafts:
        s = solved.get(lv["id"])
        if s and s["proven"] and s["minimum"] == target:
            found.append((-s["nodes"], m, lv, s))
    found.sort(key=lambda f: f[0])
    print("%d drafts, %d need exactly %d stakes" % (len(drafts), len(found), target))
    for _, m, lv, s in found[:6]:
        print("search of %d nodes, one solution %s" % (s["nodes"], s["cells"]))
        print(marked(m, lv, s["cells"]))
        print()


if __name__ == "__main__":
    main()

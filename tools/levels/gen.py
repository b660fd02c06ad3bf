"""Drafting aid: fills the '?' cells of a template map at random with the given pieces and keeps
the drafts whose smallest solutions are few and of the wanted size.

  python3 gen.py TEMPLATE_FILE "o=2-4,x=1,W=2,.@!=2" TARGET_STAKES [TRIES] [SEED]

The template uses the map legend of board.py; '?' cells are empty and '!' cells are level stakes
unless a piece lands there. A piece "CH@M=LO-HI" puts LO to HI pieces CH on cells marked M
(M is '?' when left out).
"""
import random
import sys

from board import build_level, MapError
from check import solve, verify
from sim import play, WOLF, RAFT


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


def rate(m, target):
    try:
        lv = build_level(1, m)
    except MapError:
        return None
    if play(lv, []).won:
        return None
    k, sols = solve(lv, target, limit=60000, want=30)
    if k != target:
        return None
    best = None
    for s in sols:
        lv2 = dict(lv, points=[{"x": x, "y": y} for (x, y) in s], woodCount=len(s))
        problems, notes = verify(lv2)
        if problems:
            continue
        r = play(lv, s)
        fell = sum(1 for w in r.lists[WOLF] if w.dropped)
        rafts = sum(1 for ra in r.lists[RAFT] if len(ra.trail) > 1)
        cand = (fell, rafts, s, notes)
        if best is None or (fell + rafts) > (best[0] + best[1]):
            best = cand
    if best is None:
        return None
    return len(sols), best


def main():
    template = open(sys.argv[1]).read()
    pieces = parse_pieces(sys.argv[2])
    target = int(sys.argv[3])
    tries = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    maps = [fill(template, pieces, rng) for _ in range(tries)]
    from multiprocessing import Pool
    with Pool() as pool:
        rated = pool.starmap(rate, [(m, target) for m in maps])
    found = []
    for m, r in zip(maps, rated):
        if r:
            found.append((r[0], -(r[1][0] + r[1][1]), m, r[1]))
    found.sort(key=lambda f: (f[0], f[1]))
    for n, _, m, (fell, rafts, s, notes) in found[:6]:
        print("solutions %d, wolves fell %d, rafts used %d, one solution %s %s" % (n, fell, rafts, s, notes))
        print(m)
        print()


if __name__ == "__main__":
    main()

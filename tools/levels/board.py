"""Levels drawn as text maps, turned into level records.

One character a cell, the first line is the top row:
  .  empty            S  sheep             W  wolf            #  level stake
  +  solution stake (an empty cell whose stake is part of the level's points)
  G  grass 1x1        g  grass: a 2x2 or 3x3 block of g
  ~  river (horizontal run)   =  bridge on a horizontal river
  |  river (vertical run)     H  bridge on a vertical river
  ^  raft at the bottom end of a vertical river (rides up)
  v  raft at the top end of a vertical river (rides down)
  o  stone 1x1        O  stone: a 2x2 block of O
  x  hole
Runs of river longer than six cells are cut into near-equal pieces.

Every level is laid out on the full board: the map sits in the middle of it, fenced all round by
a paddock of level stakes one cell outside the map.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from gamefacts import BOARD_SIZE as BOARD, element_id, element_table  # noqa: E402

# The element ids the maps use, from the element table: each found by its picture, of its kind.
_TABLE = element_table()


def _id(image, kind):
    return element_id(image, kind, _TABLE)


KIND_SHEEP, KIND_WOLF = _id("element_sheep1_1", "Sheep"), _id("element_wolf1_1", "Wolf")
KIND_WOOD = _id("element_wood", "Wood")
KIND_RIVER_H = {n: _id("element_river_h%d" % n, "River") for n in range(1, 7)}
KIND_RIVER_V = {n: _id("element_river_v%d" % n, "River") for n in range(1, 7)}
KIND_BRIDGE_H, KIND_BRIDGE_V = _id("element_bridge_h", "Bridge"), _id("element_bridge_v", "Bridge")
KIND_RAFT = _id("element_raft", "Raft")
KIND_GRASS = {1: _id("element_grass", "Grass"), 2: _id("element_grass2", "Grass"), 3: _id("element_grass3", "Grass")}
KIND_STONE = {1: _id("element_stone", "Stone"), 2: _id("element_stone2", "Stone")}
KIND_HOLE = _id("element_hole", "Hole")

H_RIVER = set("~=")
V_RIVER = set("|H^v")


class MapError(Exception):
    pass


def parse_map(text):
    rows = [r.strip() for r in text.strip("\n").splitlines() if r.strip()]
    width = len(rows[0])
    if any(len(r) != width for r in rows):
        raise MapError("rows of unequal length")
    height = len(rows)
    cell = {}
    for i, r in enumerate(rows):
        y = height - 1 - i
        for x, ch in enumerate(r):
            cell[(x, y)] = ch
    return width, height, cell


def _segments(cells_sorted, limit=6):
    """Cut a run of consecutive cells into near-equal pieces of at most `limit`."""
    n = len(cells_sorted)
    parts = -(-n // limit)
    out, start = [], 0
    for p in range(parts):
        size = n // parts + (1 if p < n % parts else 0)
        out.append(cells_sorted[start:start + size])
        start += size
    return out


def _runs(cell, width, height, members, horizontal):
    runs = []
    if horizontal:
        for y in range(height - 1, -1, -1):
            x = 0
            while x < width:
                if cell[(x, y)] in members:
                    run = []
                    while x < width and cell[(x, y)] in members:
                        run.append((x, y))
                        x += 1
                    runs.append(run)
                else:
                    x += 1
    else:
        for x in range(width):
            y = 0
            while y < height:
                if cell[(x, y)] in members:
                    run = []
                    while y < height and cell[(x, y)] in members:
                        run.append((x, y))
                        y += 1
                    runs.append(run)
                else:
                    y += 1
    return runs


def _blocks(cell, width, height, ch):
    seen, out = set(), []
    for y in range(height - 1, -1, -1):
        for x in range(width):
            if cell[(x, y)] != ch or (x, y) in seen:
                continue
            comp, stack = [], [(x, y)]
            seen.add((x, y))
            while stack:
                c = stack.pop()
                comp.append(c)
                for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    q = (c[0] + d[0], c[1] + d[1])
                    if q in cell and cell[q] == ch and q not in seen:
                        seen.add(q)
                        stack.append(q)
            xs = sorted({c[0] for c in comp})
            ys = sorted({c[1] for c in comp})
            n = len(xs)
            if len(ys) != n or len(comp) != n * n or n not in (2, 3):
                raise MapError("block of %r at %s is not a 2x2 or 3x3 square" % (ch, (x, y)))
            out.append((n, xs[0], ys[0]))
    return out


def placement(width, height):
    """Offset of a map of this size on the board."""
    if width > BOARD - 2 or height > BOARD - 2:
        raise MapError("map %dx%d leaves no room for the paddock" % (width, height))
    return (BOARD - width) // 2, (BOARD - height) // 2


def paddock(ox, oy, width, height):
    """Cells of the fence one cell outside the map, corners included."""
    cells = set()
    for x in range(ox - 1, ox + width + 1):
        cells.add((x, oy - 1))
        cells.add((x, oy + height))
    for y in range(oy - 1, oy + height + 1):
        cells.add((ox - 1, y))
        cells.add((ox + width, y))
    return sorted(cells, key=lambda c: (-c[1], c[0]))


def build_level(level_id, text, wood=None, slack=0):
    """Returns the level record for a map, laid out on the board. `wood` defaults to the number
    of solution stakes plus `slack`. The record's "area" (x0, y0, width, height) is the map's
    place on the board; it is for the tools and not written out."""
    width, height, cell = parse_map(text)
    ox, oy = placement(width, height)
    bricks = {k: [] for k in ("river", "bridge", "raft", "stone", "hole", "grass", "wood", "sheep", "wolf")}

    def add(group, x, y, kid):
        bricks[group].append({"x": x, "y": y, "id": kid, "f": 0})

    for run in _runs(cell, width, height, H_RIVER, True):
        for seg in _segments(run):
            n = len(seg)
            add("river", seg[0][0] + n // 2, seg[0][1], KIND_RIVER_H[n])
    rafts = []
    for run in _runs(cell, width, height, V_RIVER, False):
        for seg in _segments(run):
            n = len(seg)
            anchor = seg[0][1] + n // 2
            add("river", seg[0][0], anchor, KIND_RIVER_V[n])
            for (x, y) in seg:
                ch = cell[(x, y)]
                if ch == "^":
                    if y != seg[0][1] or y > anchor:
                        raise MapError("raft ^ at %s must stand on the bottom of its river" % ((x, y),))
                    rafts.append((x, y))
                elif ch == "v":
                    if y != seg[-1][1] or y <= anchor:
                        raise MapError("raft v at %s must stand on the top of a river of 3 or more" % ((x, y),))
                    rafts.append((x, y))
    for y in range(height - 1, -1, -1):
        for x in range(width):
            ch = cell[(x, y)]
            if ch == "=":
                add("bridge", x, y, KIND_BRIDGE_H)
            elif ch == "H":
                add("bridge", x, y, KIND_BRIDGE_V)
            elif ch in "^v":
                add("raft", x, y, KIND_RAFT)
            elif ch == "o":
                add("stone", x, y, KIND_STONE[1])
            elif ch == "x":
                add("hole", x, y, KIND_HOLE)
            elif ch == "G":
                add("grass", x, y, KIND_GRASS[1])
            elif ch == "#":
                add("wood", x, y, KIND_WOOD)
            elif ch == "S":
                add("sheep", x, y, KIND_SHEEP)
            elif ch == "W":
                add("wolf", x, y, KIND_WOLF)
            elif ch not in ".+gO~|":
                if ch not in "=H^v":
                    raise MapError("unknown map character %r" % ch)
    for n, x0, y0 in _blocks(cell, width, height, "g"):
        add("grass", x0 + n // 2, y0 + n // 2, KIND_GRASS[n])
    for n, x0, y0 in _blocks(cell, width, height, "O"):
        if n != 2:
            raise MapError("stones come 1x1 or 2x2")
        add("stone", x0 + 1, y0 + 1, KIND_STONE[2])
    grass_blocks = bricks["grass"]
    bricks["grass"] = grass_blocks
    points = [{"x": x, "y": y} for y in range(height - 1, -1, -1) for x in range(width)
              if cell[(x, y)] == "+"]
    for (x, y) in paddock(0, 0, width, height):
        add("wood", x, y, KIND_WOOD)
    order = ("river", "bridge", "raft", "stone", "hole", "grass", "wood", "sheep", "wolf")
    all_bricks = [dict(b, x=b["x"] + ox, y=b["y"] + oy) for g in order for b in bricks[g]]
    points = [{"x": p["x"] + ox, "y": p["y"] + oy} for p in points]
    wood_count = wood if wood is not None else len(points) + slack
    return {"id": level_id, "width": BOARD, "height": BOARD, "woodCount": wood_count,
            "bricks": all_bricks, "points": points, "area": (ox, oy, width, height)}


def to_map(level, x, y):
    """Board cell -> cell of the level's map."""
    ox, oy = level["area"][:2]
    return x - ox, y - oy


def record(level):
    """The level as written to the tables (without the tools' extras)."""
    return {k: level[k] for k in ("id", "width", "height", "woodCount", "bricks", "points")}


def load_kinds(path=None):
    """Footprint sizes (width, height) of the element kinds, by id, from WormConfigs.json."""
    return {rec["id"]: (max(1, rec.get("width", 0) or 0), max(1, rec.get("height", 0) or 0))
            for rec in element_table(path)}


def footprint(x, y, w, h):
    """Cells of a w x h kind anchored at (x, y) on the board (the game's rule)."""
    return [(x + i - w // 2, y + j - h // 2) for i in range(w) for j in range(h)
            if 0 <= x + i - w // 2 < BOARD and 0 <= y + j - h // 2 < BOARD]


def occupied_cells(level, kinds):
    occ = set()
    for b in level["bricks"]:
        occ.update(footprint(b["x"], b["y"], *kinds[b["id"]]))
    return occ

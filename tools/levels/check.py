"""Checks of drafted levels: the map's own rules here, the runs on the game's levels tool."""
import levelstool
from board import BOARD, occupied_cells, paddock, load_kinds, KIND_WOOD

KINDS = load_kinds()


def placeable(level, kinds=KINDS):
    """Cells that take a stake: free cells of the map (the game allows the whole board, but a
    stake outside the paddock does nothing)."""
    occ = occupied_cells(level, kinds)
    ox, oy, w, h = level.get("area", (0, 0, level["width"], level["height"]))
    return {(x, y) for x in range(ox, ox + w) for y in range(oy, oy + h)} - occ


def paddock_gaps(level):
    """Cells of the paddock round the map that hold no level stake."""
    if "area" not in level:
        return []
    wood = {(b["x"], b["y"]) for b in level["bricks"] if b["id"] == KIND_WOOD}
    return [c for c in paddock(*level["area"]) if c not in wood]


def layout_problems(level, kinds=KINDS):
    """What is wrong with the drafted map itself, as text lines."""
    problems = []
    pts = [(p["x"], p["y"]) for p in level["points"]]
    free = placeable(level, kinds)
    for p in pts:
        if p not in free:
            problems.append("solution stake %s is not on a free cell" % (p,))
    if len(set(pts)) != len(pts):
        problems.append("solution stakes repeat")
    if level["width"] != BOARD or level["height"] != BOARD:
        problems.append("level is %dx%d, not laid out on the %dx%d board" % (level["width"], level["height"], BOARD, BOARD))
    gaps = paddock_gaps(level)
    if gaps:
        problems.append("paddock has gaps at %s" % gaps[:3])
    if level["woodCount"] < len(pts):
        problems.append("woodCount below the solution's stakes")
    return problems


def verify_all(levels, kinds=KINDS):
    """Problems and notes of each level, by id: the map's own, then the game's check (its points
    win, no stakes lose); points that are not the fewest that win are a note."""
    checked = levelstool.check(levels)
    out = {}
    for lv in levels:
        problems, notes = checked.get(lv["id"], (["the levels tool did not check it"], []))
        out[lv["id"]] = (layout_problems(lv, kinds) + problems, notes)
    return out


def verify(level, kinds=KINDS):
    """Problems (empty when the level is sound) and notes of one level."""
    return verify_all([level], kinds)[level["id"]]


def solve_all(levels, max_nodes=None):
    """The fewest stakes that win each level, by id (see levelstool.solve)."""
    return levelstool.solve(levels, max_nodes)

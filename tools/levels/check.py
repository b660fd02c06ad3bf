"""Checks and a small solver for drafted levels (on the Python model of the run)."""
from board import occupied_cells
from sim import play, load_kinds, SHEEP, WOLF

KINDS = load_kinds()


def placeable(level, kinds=KINDS):
    """Cells that take a stake: free cells of the map (the game allows the whole board, but a
    stake outside the paddock does nothing)."""
    occ = occupied_cells(level, kinds)
    ox, oy, w, h = level.get("area", (0, 0, level["width"], level["height"]))
    return {(x, y) for x in range(ox, ox + w) for y in range(oy, oy + h)} - occ


def paddock_gaps(level):
    """Cells of the paddock round the map that hold no level stake."""
    from board import paddock, KIND_WOOD
    if "area" not in level:
        return []
    wood = {(b["x"], b["y"]) for b in level["bricks"] if b["id"] == KIND_WOOD}
    return [c for c in paddock(*level["area"]) if c not in wood]


def verify(level, kinds=KINDS):
    """Problems of a level as text lines (empty when it is sound), and notes."""
    problems, notes = [], []
    pts = [(p["x"], p["y"]) for p in level["points"]]
    free = placeable(level, kinds)
    for p in pts:
        if p not in free:
            problems.append("solution stake %s is not on a free cell" % (p,))
    if len(set(pts)) != len(pts):
        problems.append("solution stakes repeat")
    if level["width"] != 24 or level["height"] != 24:
        problems.append("level is %dx%d, not laid out on the 24x24 board" % (level["width"], level["height"]))
    gaps = paddock_gaps(level)
    if gaps:
        problems.append("paddock has gaps at %s" % gaps[:3])
    if level["woodCount"] < len(pts):
        problems.append("woodCount below the solution's stakes")
    for tie in ("game", "flip"):
        r = play(level, pts, kinds, tie)
        if not r.won:
            problems.append("solution loses (%s ties): %s" % (tie, r.events[:3]))
        if r.left_board:
            problems.append("a walker leaves the map in the solution run: %s" % r.left_board[:2])
        if tie == "game" and r.ties:
            notes.append("solution run meets %d distance ties" % r.ties)
        r0 = play(level, [], kinds, tie)
        if r0.won:
            problems.append("wins with no stakes (%s ties)" % tie)
        if r0.left_board:
            problems.append("a walker leaves the map without stakes: %s" % r0.left_board[:2])
    for order in ALT_ORDERS:
        if not play(level, pts, kinds, order=order).won:
            notes.append("solution hangs on path tie-breaks (order %s)" % (order,))
            break
    for order in ALT_ORDERS:
        if play(level, [], kinds, order=order).won:
            notes.append("loss without stakes hangs on path tie-breaks")
            break
    return problems, notes


ALT_ORDERS = [((0, 1), (0, -1), (1, 0), (-1, 0)), ((1, 0), (-1, 0), (0, 1), (0, -1)),
              ((0, -1), (0, 1), (-1, 0), (1, 0))]


def witness(run, level, free):
    cells = set()
    walkers = run.culprits or [e for t in (SHEEP, WOLF) for e in run.lists[t]]
    for e in walkers:
        cells.update(e.trail)
    return [c for c in sorted(cells) if c in free]


def solve(level, max_depth, kinds=KINDS, limit=200000, want=50):
    """Smallest stake sets (up to max_depth) found by hitting walker trails. Returns
    (depth, solutions) with depth None when none was found."""
    free = placeable(level, kinds)
    seen = set()
    budget = [limit]
    for depth in range(0, max_depth + 1):
        sols = []
        seen.clear()

        def rec(stakes, d):
            key = frozenset(stakes)
            if key in seen or budget[0] <= 0 or len(sols) >= want:
                return
            seen.add(key)
            budget[0] -= 1
            r = play(level, sorted(stakes), kinds, stop_on_loss=True)
            if r.won:
                if len(stakes) == depth:
                    sols.append(sorted(stakes))
                return
            if d == 0:
                return
            for c in witness(r, level, free):
                if c not in stakes:
                    rec(stakes | {c}, d - 1)

        rec(frozenset(), depth)
        if sols:
            return depth, sols
        if budget[0] <= 0:
            return None, []
    return None, []

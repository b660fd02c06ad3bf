"""A model of Corvale's run in plain Python, for designing levels away from the game.

It follows the game's rules step by step (A* with its tie-breaks, target sorting, sheep walks,
wolf turns, the hunt, rafts and holes) so that a level can be tried on paper before the real
scene plays it. The level checker in the game is the final word; this is the drafting table.
"""
import heapq
import json
import os

GRID = 24

SHEEP, WOLF, WOOD, RIVER, BRIDGE, GRASS, RAFT, STONE, HOLE = range(1, 10)

# kind id -> (type, width, height)
DEFAULT_KINDS = {
    1: (SHEEP, 1, 1), 2: (WOLF, 1, 1), 3: (WOOD, 1, 1),
    **{9 + n: (RIVER, n, 1) for n in range(1, 7)},
    **{15 + n: (RIVER, 1, n) for n in range(1, 7)},
    22: (BRIDGE, 1, 1), 23: (BRIDGE, 1, 1), 24: (RAFT, 1, 1),
    25: (GRASS, 1, 1), 26: (GRASS, 2, 2), 27: (GRASS, 3, 3),
    28: (STONE, 1, 1), 29: (STONE, 2, 2), 30: (HOLE, 1, 1),
}

NONE_, MOVEABLE, LEAVE = 0, 1, 2


class Kind:
    def __init__(self, kid, typ, w, h, off=(0.0, 0.0)):
        self.id, self.type = kid, typ
        self.w, self.h = max(1, w), max(1, h)
        # drawing offsets in half cells (all kinds use whole or half cells)
        self.off2 = (int(round(float(off[0]) * 2)), int(round(float(off[1]) * 2)))
        if abs(self.off2[0] - float(off[0]) * 2) > 1e-9 or abs(self.off2[1] - float(off[1]) * 2) > 1e-9:
            raise ValueError("offset of kind %d is not in half cells" % kid)


def load_kinds(path=None):
    """Kinds from WormConfigs.json when it is there (for the drawing offsets), else the defaults."""
    kinds = {k: Kind(k, *v) for k, v in DEFAULT_KINDS.items()}
    if path is None:
        here = os.path.dirname(os.path.abspath(__file__))
        path = os.path.join(here, "..", "..", "assets", "Corvale", "Config", "WormConfigs.json")
    if os.path.exists(path):
        with open(path) as f:
            for rec in json.load(f):
                off = rec.get("offset") or []
                off = (off[0], off[1]) if len(off) >= 2 else (0.0, 0.0)
                kinds[rec["id"]] = Kind(rec["id"], rec.get("type", 0), rec.get("width", 0),
                                        rec.get("height", 0), off)
    return kinds


def footprint(x, y, w, h):
    out = []
    for i in range(w):
        for j in range(h):
            cx, cy = x + i - w // 2, y + j - h // 2
            if 0 <= cx < GRID and 0 <= cy < GRID:
                out.append((cx, cy))
    return out


class Elem:
    def __init__(self, cfg, kind):
        self.cfg = cfg  # dict x, y, id, f
        self.kind = kind
        self.type = kind.type
        self.pos = (cfg["x"], cfg["y"])
        self.stop = False
        self.dropped = False
        # rafts
        self.river = None
        self.dest = None
        self.move_end = False
        self.trail = [self.pos]

    def cells(self):
        return footprint(self.cfg["x"], self.cfg["y"], self.kind.w, self.kind.h)

    def __repr__(self):
        return "%s@%s" % ({1: "S", 2: "W", 6: "G", 7: "R"}.get(self.type, self.type), self.pos)


class Found:
    """The outcome of a search: the path (start first) to the returned node."""
    __slots__ = ("success", "cells")

    def __init__(self, success, cells):
        self.success, self.cells = success, cells

    def path(self):
        return self.cells


def reachable(flag, a, b):
    bx, by = b
    if not (0 <= bx < GRID and 0 <= by < GRID):
        return False
    v = flag[bx][by]
    if v == 0:
        return True
    if v == 2:
        return a[1] < by
    if v == 3:
        return by < a[1]
    return False


NBR = ((-1, 0), (1, 0), (0, -1), (0, 1))


def astar(flag, src, dst, track, order=NBR):
    """A* as the game runs it: Manhattan estimate, the open node with the least f and then the
    least creation number goes first, a node replaces an open one only with a smaller f, and the
    counter advances for every node made."""
    dx_, dy_ = dst
    sx, sy = src
    gn = {src: 0}
    par = {src: None}
    idx = {src: 0}
    open_ = {src}
    closed = set()
    heap = [(abs(sx - dx_) + abs(sy - dy_), 0, src)]
    counter = 0
    best = src
    best_to = (sx - dx_) ** 2 + (sy - dy_) ** 2
    best_from = 0
    push, pop = heapq.heappush, heapq.heappop
    while open_:
        while True:
            fn, i, p = pop(heap)
            if p in open_ and idx[p] == i:
                break
        if p == dst:
            return Found(True, _chain(par, p))
        x, y = p
        if track:
            e = (x - dx_) ** 2 + (y - dy_) ** 2
            s = (x - sx) ** 2 + (y - sy) ** 2
            if best_to > e or (best_to == e and best_from > s):
                best, best_from, best_to = p, s, e
        open_.discard(p)
        closed.add(p)
        g = gn[p] + 1
        for ox, oy in order:
            qx, qy = x + ox, y + oy
            if not (0 <= qx < GRID and 0 <= qy < GRID):
                continue
            v = flag[qx][qy]
            if v != 0 and not ((v == 2 and y < qy) or (v == 3 and qy < y)):
                continue
            q = (qx, qy)
            if q in closed:
                continue
            n = counter
            counter += 1
            f = g + abs(qx - dx_) + abs(qy - dy_)
            if q not in open_ or f < gn[q] + abs(qx - dx_) + abs(qy - dy_):
                open_.add(q)
                gn[q], par[q], idx[q] = g, p, n
                push(heap, (f, n, q))
    return Found(False, _chain(par, best))


def _chain(par, p):
    out = []
    while p is not None:
        out.append(p)
        p = par[p]
    out.reverse()
    return out


class Result:
    def __init__(self):
        self.searched = False
        self.dropped = False
        self.raft_stopped = False


class Run:
    """One run of a level with the given stakes. `tie` is "game" (equal distances ordered as
    the game orders them) or "flip" (resolved the other way round, to find designs that hang on
    a tie)."""

    def __init__(self, level, stakes, kinds=None, tie="game", max_ticks=4000, order=NBR, stop_on_loss=False):
        self.level = level
        self.kinds = kinds or load_kinds()
        self.tie = tie
        self.order = order
        self.stop_on_loss = stop_on_loss
        self.culprits = []
        self.max_ticks = max_ticks
        # walkers must stay on the map: inside the paddock when there is one, else on the level
        self.area = tuple(level.get("area", (0, 0, level["width"], level["height"])))
        self.lists = {t: [] for t in range(1, 10)}
        for b in level["bricks"]:
            k = self.kinds[b["id"]]
            self.lists[k.type].append(Elem(dict(b), k))
        wood = next(k for k in self.kinds.values() if k.type == WOOD)
        for (x, y) in stakes:
            self.lists[WOOD].append(Elem({"x": x, "y": y, "id": wood.id, "f": 0}, wood))
        self.now = 0
        self.seq = 0
        self.queue = []
        self.ended = False
        self.won = None
        self.wolf_met = False
        self.sheep_ok = True
        self.search_count = 0
        self.search_sheep = 0
        self.pending = 0
        self.ties = 0
        self.left_board = []
        self.events = []

    # ---- geometry -----------------------------------------------------------------------------
    def view(self, e):
        x, y = e.pos
        return (2 * x + e.kind.off2[0], 2 * y + e.kind.off2[1])

    def dist2(self, a, b):
        pa, pb = self.view(a), self.view(b)
        return (pa[0] - pb[0]) ** 2 + (pa[1] - pb[1]) ** 2

    def after(self, d1, d2):
        if d1 == d2:
            self.ties += 1
            return self.tie == "game"
        return d1 > d2

    def sort_targets(self, lst, walker):
        n = len(lst)
        if n < 2:
            return
        d = {id(t): self.dist2(walker, t) for t in lst}

        def swap_if(i, j):
            if i != j and self.after(d[id(lst[i])], d[id(lst[j])]):
                lst[i], lst[j] = lst[j], lst[i]

        if n == 2:
            swap_if(0, 1)
        elif n == 3:
            swap_if(0, 1)
            swap_if(0, 2)
            swap_if(1, 2)
        elif n <= 16:
            for i in range(n - 1):
                j, t = i, lst[i + 1]
                while j >= 0 and not self.after(d[id(t)], d[id(lst[j])]):
                    lst[j + 1] = lst[j]
                    j -= 1
                lst[j + 1] = t
        else:
            raise ValueError("more than 16 targets of one kind")

    # ---- grids --------------------------------------------------------------------------------
    def generate_map(self):
        self.flag = [[0] * GRID for _ in range(GRID)]
        for e in self.lists[WOOD]:
            for (x, y) in e.cells():
                self.flag[x][y] = 1
        for e in self.lists[RIVER]:
            for (x, y) in e.cells():
                self.flag[x][y] = 1
        for e in self.lists[BRIDGE]:
            for (x, y) in e.cells():
                self.flag[x][y] = 0
        self.drop = {}
        for e in self.lists[HOLE]:
            for c in e.cells():
                self.drop[c] = e
        self.raft = [[NONE_] * GRID for _ in range(GRID)]
        for r in self.lists[RAFT]:
            if r.dest is None:
                continue
            y0, y1 = sorted((r.cfg["y"], r.dest[1]))
            for y in range(y0, y1 + 1):
                self.raft[r.dest[0]][y] = MOVEABLE

    def raft_rivers(self):
        if not self.lists[RAFT] or not self.lists[RIVER]:
            return
        for r in self.lists[RAFT]:
            start = (r.cfg["x"], r.cfg["y"])
            for riv in self.lists[RIVER]:
                cells = riv.cells()
                if start in cells:
                    r.river = riv
                    rows = sorted(c[1] for c in cells)
                    a = riv.cfg["y"]
                    r.dest = (start[0], rows[-1] if start[1] <= a else rows[0])
                    break

    def flag_map(self):
        for r in self.lists[RAFT]:
            if r.dest is None:
                continue
            y0, y1 = sorted((r.cfg["y"], r.dest[1]))
            x = r.dest[0]
            for y in range(y0, y1 + 1):
                if self.raft[x][y] == LEAVE:
                    self.flag[x][y] = 1
                else:
                    self.flag[x][y] = 3 if r.dest[1] < r.cfg["y"] else 2
        return self.flag

    # ---- scheduling ---------------------------------------------------------------------------
    def spawn(self, gen, done):
        self._resume(gen, done)

    def _resume(self, gen, done):
        try:
            ticks = next(gen)
        except StopIteration:
            done()
            return
        self.seq += 1
        heapq.heappush(self.queue, (self.now + ticks, self.seq, gen, done))

    def run(self):
        self.raft_rivers()
        self.generate_map()
        if not self.lists[GRASS]:
            self.hunt()
        else:
            self.sheep_walks()
            self.wolf_turn()
        while self.queue and not self.ended:
            if self.stop_on_loss and self.culprits:
                self.ended, self.won, self.end_tick = True, False, self.now
                break
            t, _, gen, done = heapq.heappop(self.queue)
            if t > self.max_ticks:
                raise RuntimeError("run does not end")
            self.now = t
            self._resume(gen, done)
        if not self.ended:
            raise RuntimeError("run stalled without ending")
        return self.won

    def end_run(self):
        if self.ended:
            return
        self.ended = True
        self.end_tick = self.now
        self.won = (not self.wolf_met) and self.sheep_ok

    # ---- choosing a target --------------------------------------------------------------------
    def closest(self, walker, targets):
        src = walker.pos
        self.sort_targets(targets, walker)
        if not targets:
            return False, None, None
        nearest = targets[0]
        best, best_node, best_len, fallback = None, None, 10000, None
        for t in targets:
            node = astar(self.flag_map(), src, t.pos, t is nearest, self.order)
            if node.success:
                n = len(node.path())
                if n < best_len:
                    best, best_node, best_len = t, node, n
            elif t is nearest:
                fallback = node
        if best is not None:
            return True, best, best_node
        return False, nearest, fallback

    # ---- walking ------------------------------------------------------------------------------
    def walk(self, e, node, move_count, res, step_action=None):
        cells = node.path()
        i = 1
        raft_stopped = dropped = moved = False
        while i < len(cells) and not e.stop:
            move_count -= 1
            nxt = cells[i]
            if self.raft[nxt[0]][nxt[1]] == LEAVE:
                raft_stopped = True
                break
            self.raft_follow(e.pos, nxt)
            moved = True
            yield 1
            e.pos = nxt
            e.trail.append(nxt)
            ax, ay, aw, ah = self.area
            if not (ax <= nxt[0] < ax + aw and ay <= nxt[1] < ay + ah):
                self.left_board.append((self.now, repr(e)))
            if step_action:
                step_action()
            if nxt in self.drop:
                e.stop = e.dropped = True
                dropped = True
                self.events.append((self.now, "fell", repr(e)))
                break
            if move_count == 0:
                break
            i += 1
        if not moved:
            yield 1
        res.raft_stopped, res.dropped = raft_stopped, dropped

    def idle(self):
        yield 1

    def raft_follow(self, cur, nxt):
        if self.raft[nxt[0]][nxt[1]] != MOVEABLE:
            return
        for r in self.lists[RAFT]:
            if not r.move_end and r.pos == cur:
                r.pos = nxt
                r.trail.append(nxt)
                if nxt == r.dest:
                    r.move_end = True
                self.raft[nxt[0]][nxt[1]] = LEAVE
                return

    def meet(self, wolf, sheep):
        if wolf.pos == sheep.pos:
            wolf.stop = sheep.stop = True
            self.wolf_met = True
            self.culprits += [wolf, sheep]
            self.events.append((self.now, "met", repr(wolf), repr(sheep)))
            return True
        return False

    def has_moving_wolf(self):
        return any(not w.stop for w in self.lists[WOLF])

    # ---- sheep --------------------------------------------------------------------------------
    def sheep_walks(self):
        if not self.lists[SHEEP] or not self.lists[GRASS]:
            return
        for s in list(self.lists[SHEEP]):
            self.search_count += 1
            self.search_sheep += 1
            self.sheep_walk(s)

    def sheep_walk(self, s):
        res = Result()
        ok, target, node = self.closest(s, self.lists[GRASS])
        res.searched = ok

        def step():
            for w in self.lists[WOLF]:
                if not w.dropped:
                    self.meet(w, s)

        gen = self.walk(s, node, -1, res, step) if node is not None else self.idle()
        self.spawn(gen, lambda: self.sheep_end(s, res))

    def sheep_end(self, s, res):
        if res.raft_stopped:
            self.sheep_walk(s)
            return
        if not res.searched or res.dropped:
            self.sheep_ok = False
            self.culprits.append(s)
            self.events.append((self.now, "sheep failed", repr(s)))
        self.search_count -= 1
        self.search_sheep -= 1
        if self.search_count == 0 and not self.has_moving_wolf():
            self.end_run()

    # ---- wolves, one step a turn --------------------------------------------------------------
    def wolf_turn(self):
        if self.search_sheep <= 0:
            self.hunt()
            return
        moving = [w for w in self.lists[WOLF] if not w.stop]
        for w in moving:
            self.pending += 1
            self.wolf_step(w)

    def wolf_step(self, w):
        res = Result()
        ok, target, node = self.closest(w, self.lists[SHEEP])
        res.searched = ok
        gen = self.walk(w, node, 1, res, lambda: self.meet(w, target)) if node is not None else self.idle()
        self.spawn(gen, self.wolf_step_end)

    def wolf_step_end(self):
        self.pending -= 1
        if self.pending == 0:
            self.wolf_turn()

    # ---- the hunt -----------------------------------------------------------------------------
    def hunt(self):
        for w in list(self.lists[WOLF]):
            if not w.stop:
                self.search_count += 1
                self.wolf_hunt(w)
        if self.search_count == 0:
            self.end_run()

    def wolf_hunt(self, w):
        res = Result()
        ok, target, node = self.closest(w, self.lists[SHEEP])
        res.searched = ok
        if node is None:
            gen = self.idle()
        else:
            gen = self.walk(w, node, -1, res)

        def done():
            if ok and node is not None and not res.dropped and not res.raft_stopped:
                w.stop = target.stop = True
                self.culprits += [w, target]
                self.events.append((self.now, "caught", repr(w), repr(target)))
            self.hunt_end(w, res)

        self.spawn(gen, done)

    def hunt_end(self, w, res):
        if res.searched and not res.dropped and not res.raft_stopped:
            self.wolf_met = True
        if res.raft_stopped:
            self.wolf_hunt(w)
            return
        self.search_count -= 1
        if self.search_count == 0:
            self.end_run()


def play(level, stakes, kinds=None, tie="game", order=NBR, stop_on_loss=False):
    r = Run(level, stakes, kinds, tie, order=order, stop_on_loss=stop_on_loss)
    r.run()
    return r

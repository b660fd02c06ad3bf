"""Board pictures (SquareUI): 48 px per cell."""
import math
import random

from svgkit import (INK, Defs, document, el, g, cloud_path, star_points, pts, limb, mix,
                    lighten, darken, shade, hexc, round_rect_path, stroke_path, num)
import creatures as cr

C = 48

WOOD = "#c98c50"
WOOD_DARK = "#8d5a2f"
WOOD_TOP = "#e8bd82"

WATER = "#2d7bd6"
WATER_LIGHT = "#79bdf4"
WATER_DEEP = "#1b559f"
WATER_TROUGH = "#1e5fae"

GRASS = "#a9d03e"
GRASS_LIGHT = "#c6e463"
GRASS_DARK = "#5b8a1f"
GRASS_EDGE = "#4d7a1a"

STONE = "#9ca3ab"
STONE_LIGHT = "#c8cdd3"
STONE_DARK = "#6c737c"

FLOOR_LIGHT = "#cde6b0"
FLOOR_DARK = "#b1d493"


def doc(w, h, build):
    d = Defs()
    return document(w, h, build(d), d)


# ---- animals ---------------------------------------------------------------

SHEEP_WALK = [  # (legs, bob) per frame
    ((2.4, -2.4, -2.4, 2.4), 0.0),
    ((0.0, 0.0, 0.0, 0.0), -0.9),
    ((-2.4, 2.4, 2.4, -2.4), 0.0),
]


def sheep_frames(skin):
    out = []
    for legs, bob in SHEEP_WALK:
        # nudged 1 px left so the nose and the cap brim keep 2 px off the right edge
        out.append(doc(C, C, lambda d, l=legs, b=bob: g(cr.sheep(d, skin, legs=l, bob=b),
                                                        transform="translate(-1 0)")))
    return out


def _dizzy_stars(cx, cy, r, n=3, rot=0):
    out = []
    for i in range(n):
        a = math.radians(rot + 360 * i / n)
        x, y = cx + r * math.cos(a), cy + 0.45 * r * math.sin(a)
        out.append(el("polygon", points=pts(star_points(x, y, 2.6, 1.1)), fill="#ffd23f",
                      stroke=INK, stroke_width=0.9, stroke_linejoin="round"))
    return g(*out)


def sheep_fall_frames(skin):
    """Sheep knocked over: tips back, ends on its back with legs up."""
    # (rotation, dx, dy, eyes, legs); offsets keep heads, hats and hooves 2+ px inside the cell
    steps = [(-16, 0, 0, "wide", (3, -1, -1, 3)),
             (-62, 1, 2, "wide", (4, 3, -3, -4)),
             (-124, 4, -4, "x", (4, 1, -1, -4)),
             (-168, 2, -7, "x", (3, -1, 1, -3))]
    out = []
    for i, (rot, dx, dy, eyes, legs) in enumerate(steps):
        def build(d, rot=rot, dx=dx, dy=dy, eyes=eyes, legs=legs, i=i):
            body = cr.sheep(d, skin, legs=legs, eyes=eyes, shadow=False, flail=True)
            # the shadow rises with the body once it lies on its back
            parts = [el("ellipse", cx=24, cy=43 + min(0, dy + 3) * 0.5, rx=15 - i, ry=3, fill="#000000",
                        opacity=0.16)]
            # pivot near the back hooves, then scale a little to stay in the cell
            parts.append(g(body, transform=f"translate({24 + dx} {30 + dy}) scale(0.9) rotate({rot}) "
                                           f"translate(-23 -30)"))
            if i >= 2:
                parts.append(_dizzy_stars(26, 10 + (4 if i == 3 else 0), 9, 3, rot=30 * i))
            return g(*parts)
        out.append(doc(C, C, build))
    return out


def _motion_lines(xs, y0, y1):
    out = []
    for i, x in enumerate(xs):
        dy = 2.5 if i % 2 else 0
        out.append(el("line", x1=x, y1=y0 + dy, x2=x, y2=y1 + dy, stroke=INK, stroke_width=1.8,
                      stroke_linecap="round", opacity=0.55))
    return g(*out)


# A falling animal tips over backwards, nose up, paws flailing; hats and collars are drawn as
# part of the body, so they turn with it. Speed lines trail in the free top-right corner.
DROP_TILT = -72


def sheep_drop(skin):
    def build(d):
        body = cr.sheep(d, skin, legs=(-3, 3, -2, 4), eyes="wide", shadow=False, flail=True)
        return g(_motion_lines((40.5, 45), 3, 10),
                 g(body, transform=f"translate(25 28) scale(0.92) rotate({DROP_TILT}) translate(-23 -28)"))
    return doc(C, C, build)


# Walking wolves are drawn at this scale so ears, tail and snout keep ~2 px off the edges.
WOLF_K = 0.89
WOLF_FIT = f"translate(24 44) scale({WOLF_K}) translate(-24.5 -45)"


def wolf_frames(skin):
    out = []
    for k in range(5):
        ph = 2 * math.pi * k / 5
        bob = -0.8 * abs(math.cos(ph))
        out.append(doc(C, C, lambda d, ph=ph, b=bob: g(
            el("ellipse", cx=24, cy=43.2, rx=15.5, ry=2.6, fill="#000000", opacity=0.16),
            g(cr.wolf(d, skin, phase=ph, bob=b, shadow=False), transform=WOLF_FIT))))
    return out


def wolf_drop(skin):
    def build(d):
        body = cr.wolf(d, skin, phase=1.0, eyes="x", shadow=False, flail=True)
        return g(_motion_lines((40.5, 45), 3, 10),
                 g(body, transform=f"translate(24.5 25.5) scale({WOLF_K}) rotate({DROP_TILT}) translate(-24.5 -24)"))
    return doc(C, C, build)


# ---- fight -----------------------------------------------------------------

def fight_frames():
    """Dust-cloud scuffle; limbs, tufts and stars jump around from frame to frame."""
    limb_angles = [(205, -25, 110), (160, 20, 250), (230, -60, 80), (140, -10, 280), (190, 40, 300)]
    out = []
    for k in range(5):
        rnd = random.Random(1000 + k)

        def build(d, k=k, rnd=rnd):
            parts = []
            jit = [rnd.uniform(-0.1, 0.1) for _ in range(11)]
            cx, cy = 24 + rnd.uniform(-1.2, 1.2), 25 + rnd.uniform(-1.2, 1.2)
            sheep_leg, wolf_leg, sheep_leg2 = limb_angles[k]
            for ang, col, w, paw in ((sheep_leg, "#3a3242", 3.2, None), (wolf_leg, "#8a909c", 3.8, "#c9ccd2"),
                                     (sheep_leg2, "#3a3242", 3.2, None)):
                a = math.radians(ang)
                x1, y1 = cx + 8 * math.cos(a), cy + 7 * math.sin(a)
                x2, y2 = cx + 21 * math.cos(a), cy + 19 * math.sin(a)
                x2, y2 = min(max(x2, 3.5), 44.5), min(max(y2, 3.5), 44.5)
                parts.append(limb(x1, y1, x2, y2, col, w, w + 2.4))
                if paw:
                    parts.append(el("circle", cx=x2, cy=y2, r=2.6, fill=paw, stroke=INK, stroke_width=1.3))
            fill = d.radial([(0, "#fbf5e6"), (1, "#dccdaa")], cx=40, cy=35, r=70)
            puffs = []
            for j in range(3):
                a = math.radians(40 + 72 * k + 120 * j + rnd.uniform(-15, 15))
                r = rnd.uniform(4.2, 5.8)
                puffs.append(el("circle", cx=cx + 14 * math.cos(a), cy=cy + 12 * math.sin(a), r=r, fill=fill,
                                stroke=INK, stroke_width=1.8))
            parts.extend(puffs)
            parts.append(el("path", d=cloud_path(cx, cy, 14.5, 12.5, 10, 0.62, jit, start=k * 0.4),
                            fill=fill, stroke=INK, stroke_width=2.2, stroke_linejoin="round"))
            for j in range(2):
                a = math.radians(70 * k + 150 * j)
                px, py = cx + 5 * math.cos(a), cy + 5 * math.sin(a) + 2
                parts.append(el("path", d=f"M {num(px - 4)} {num(py + 1)} a 4 3.4 0 0 1 8 0",
                                fill="none", stroke="#c8b68f", stroke_width=1.3, stroke_linecap="round"))
            # wool tuft flying off
            a = math.radians(300 - 55 * k)
            parts.append(el("path", d=cloud_path(cx + 16 * math.cos(a), cy + 15 * math.sin(a), 3.2, 2.6, 5, 0.7),
                            fill="#ffffff", stroke=INK, stroke_width=1.3))
            # impact stars on the cloud edge
            for j in range(2):
                a = math.radians(20 + 100 * k + 170 * j)
                sx, sy = cx + 13 * math.cos(a), cy + 11 * math.sin(a)
                r = 4.6 - j * 0.8
                parts.append(el("polygon", points=pts(star_points(sx, sy, r, r * 0.42, 4, 20 * k)),
                                fill="#ffd23f", stroke=INK, stroke_width=1.2, stroke_linejoin="round"))
            # angry scribble
            sx, sy = cx + rnd.uniform(-3, 3), cy + rnd.uniform(-3, 1)
            parts.append(el("path", d=f"M {num(sx - 5)} {num(sy)} l 2 -3 l 2 4 l 2 -4 l 2 4 l 2 -3",
                            fill="none", stroke=INK, stroke_width=1.5, stroke_linecap="round",
                            stroke_linejoin="round"))
            return g(*parts)
        out.append(doc(C, C, build))
    return out


# ---- stakes ----------------------------------------------------------------

def _post(d, top, bottom, pointed, w=16):
    x0, x1 = 24 - w / 2, 24 + w / 2
    ry = 3.6
    fill = d.linear([(0, lighten(WOOD, 0.12)), (0.45, WOOD), (1, WOOD_DARK)], 0, 0, 100, 0)
    if pointed:
        body = (f"M {x0} {top} L {x1} {top} L {x1} {bottom - 7} L 24 {bottom} L {x0} {bottom - 7} Z")
    else:
        body = (f"M {x0} {top} L {x1} {top} L {x1} {bottom} Q 24 {bottom + 2.6} {x0} {bottom} Z")
    grain = (f"M {x0 + 3.5} {top + 6} L {x0 + 3.5} {bottom - 9} M {x1 - 4} {top + 9} L {x1 - 4} {bottom - 5} "
             f"M 24.5 {top + 12} L 24.5 {top + 17}")
    parts = [
        el("path", d=body, fill=fill, stroke=INK, stroke_width=2.2, stroke_linejoin="round"),
        el("path", d=grain, fill="none", stroke=WOOD_DARK, stroke_width=1.1, stroke_linecap="round",
           opacity=0.8),
        el("ellipse", cx=24, cy=top, rx=w / 2, ry=ry, fill=WOOD_TOP, stroke=INK, stroke_width=2),
        el("ellipse", cx=24, cy=top, rx=w / 2 - 3, ry=ry - 1.5, fill="none", stroke="#c4935a",
           stroke_width=0.9),
        el("circle", cx=24, cy=top, r=0.9, fill="#b07b44"),
    ]
    return g(*parts)


def wood_standing():
    def build(d):
        return g(el("ellipse", cx=24, cy=42.5, rx=10, ry=2.6, fill="#000000", opacity=0.2),
                 _post(d, 8, 42, True))
    return doc(C, C, build)


def wood_hammered():
    def build(d):
        mound = "M 11 41 Q 13 35.5 18 36.5 L 30 36.5 Q 35 35.5 37 41 Q 24 45 11 41 Z"
        return g(el("ellipse", cx=24, cy=41.5, rx=14, ry=3.6, fill="#000000", opacity=0.18),
                 el("path", d=mound, fill="#a9825a", stroke=INK, stroke_width=1.8, stroke_linejoin="round"),
                 _post(d, 21, 39, False),
                 el("path", d="M 13.5 40 l 2.5 -1.2 M 34.5 40 l -2.5 -1.2 M 24 42.2 l 0 -1.3",
                    stroke="#6d4f33", stroke_width=1.1, stroke_linecap="round"),
                 el("circle", cx=9.5, cy=39.5, r=1.3, fill="#a9825a", stroke=INK, stroke_width=0.8),
                 el("circle", cx=39, cy=38.5, r=1.0, fill="#a9825a", stroke=INK, stroke_width=0.8))
    return doc(C, C, build)


def wood_ghost():
    def build(d):
        x0, x1, top, bottom = 16, 32, 8, 42
        body = f"M {x0} {top} L {x1} {top} L {x1} {bottom - 7} L 24 {bottom} L {x0} {bottom - 7} Z"
        return g(el("path", d=body, fill="#ffffff", fill_opacity=0.45, stroke=INK, stroke_opacity=0.55,
                    stroke_width=2, stroke_dasharray="3.5 2.5", stroke_linejoin="round"),
                 el("ellipse", cx=24, cy=top, rx=8, ry=3.6, fill="#ffffff", fill_opacity=0.6,
                    stroke=INK, stroke_opacity=0.55, stroke_width=1.8))
    return doc(C, C, build)


def hammer():
    """Mallet, head up-left; pivot for a swing is the handle end near (34, 42)."""
    def build(d):
        head_fill = d.linear([(0, "#d9a066"), (1, "#9a6234")], 0, 0, 0, 100)
        handle = g(el("rect", x=21.5, y=14, width=5, height=31, rx=2.4, fill="#e3b77c", stroke=INK,
                      stroke_width=2),
                   el("rect", x=21.5, y=36, width=5, height=9, rx=2.4, fill="#b4463a", stroke=INK,
                      stroke_width=1.8))
        head = g(el("rect", x=9, y=5, width=30, height=13, rx=4, fill=head_fill, stroke=INK,
                    stroke_width=2.2),
                 el("rect", x=13, y=5, width=3, height=13, fill="#7b8794", stroke=INK, stroke_width=1.2),
                 el("rect", x=32, y=5, width=3, height=13, fill="#7b8794", stroke=INK, stroke_width=1.2),
                 el("rect", x=17, y=7.5, width=14, height=2.4, rx=1.2, fill="#ffffff", opacity=0.35))
        return g(handle, head, transform="rotate(-32 24 30) translate(2 1)")
    return doc(C, C, build)


# ---- holes -----------------------------------------------------------------

def _hole_base(d):
    rim = d.radial([(0, "#b58a5e"), (1, "#8a6340")], cx=50, cy=30, r=70)
    pit = d.radial([(0, "#120c0a"), (0.7, "#2b1e17"), (1, "#4b3526")], cx=50, cy=65, r=60)
    return g(el("ellipse", cx=24, cy=26, rx=20, ry=16, fill=rim, stroke=INK, stroke_width=2.2),
             el("ellipse", cx=24, cy=27, rx=15, ry=11, fill=pit, stroke=INK, stroke_width=1.8),
             el("path", d="M 10.5 30 Q 24 42 37.5 30", fill="none", stroke="#d2ad80", stroke_width=1.4,
                stroke_linecap="round", opacity=0.8),
             el("path", d="M 12 20 Q 15 15.5 21 14.5", fill="none", stroke="#6a4a30", stroke_width=1.2,
                stroke_linecap="round"),
             el("circle", cx=7.5, cy=34, r=1.6, fill="#a07650", stroke=INK, stroke_width=0.9),
             el("circle", cx=40.5, cy=19, r=1.3, fill="#a07650", stroke=INK, stroke_width=0.9))


def hole_empty():
    return doc(C, C, lambda d: _hole_base(d))


def hole_filled():
    def build(d):
        lump = d.radial([(0, "#f4f1ea"), (1, "#b9b2a6")], cx=40, cy=30, r=70)
        return g(_hole_base(d),
                 limb(18.5, 24, 16.5, 16.5, "#3a3242", 2.6, 4.4),
                 limb(23, 23.5, 24, 15.5, "#3a3242", 2.6, 4.4),
                 el("path", d=cloud_path(24, 28.5, 12.5, 7.2, 9, 0.62, start=0.3), fill=lump, stroke=INK,
                    stroke_width=1.8),
                 el("path", d="M 17 29 a 2 2 0 1 1 2.6 1.9 M 26 27 a 2 2 0 1 1 2.6 1.9", fill="none",
                    stroke="#a39a8c", stroke_width=1.1, stroke_linecap="round"),
                 _dizzy_stars(25, 13, 8, 3, rot=15))
    return doc(C, C, build)


# ---- water -----------------------------------------------------------------

def _wave(x, y, w, col, sw=1.6):
    h = w / 4
    return el("path", d=f"M {num(x)} {num(y)} q {num(h)} {num(-2.2)} {num(2 * h)} 0 t {num(2 * h)} 0",
              fill="none", stroke=col, stroke_width=sw, stroke_linecap="round")


def _river_cell(i):
    """Wave marks of one 48x48 water cell, flowing along x. Marks keep 4 px off every edge
    so pieces of any length and direction meet on plain water. Each crest has a darker
    trough under it, which gives the surface some relief."""
    rnd = random.Random(77 + i * 13)
    parts = []
    layout = [(6, 11, 14), (26, 14, 13), (8, 36, 13), (27, 34, 15)]
    for x, y, w in layout:
        x += rnd.uniform(-2, 2)
        y += rnd.uniform(-1.2, 1.2)
        x = min(max(x, 5), 43 - w)
        parts.append(g(_wave(x, y + 1.3, w, WATER_TROUGH, 1.5), opacity=0.55))
        parts.append(_wave(x, y, w, WATER_LIGHT))
    sx, sy = rnd.uniform(9, 39), rnd.choice((rnd.uniform(7, 9), rnd.uniform(39, 41)))
    parts.append(el("path", d=f"M {num(sx)} {num(sy - 2)} L {num(sx + 0.6)} {num(sy - 0.6)} L {num(sx + 2)} {num(sy)} "
                              f"L {num(sx + 0.6)} {num(sy + 0.6)} L {num(sx)} {num(sy + 2)} L {num(sx - 0.6)} {num(sy + 0.6)} "
                              f"L {num(sx - 2)} {num(sy)} L {num(sx - 0.6)} {num(sy - 0.6)} Z",
                    fill="#ffffff", opacity=0.85))
    return g(*parts)


def _river_depth(n):
    """Deep channel and centre sheen of a horizontal piece n cells long.

    Everything here fades out at least 4 px before every edge of the piece, so the edges
    are plain WATER all round: straight joins, corners and T-joins all meet without a seam.
    The channel is a stack of soft rounded bands, darkest along the middle; the sheen is a
    broken light line along the flow."""
    L = n * C
    parts = []
    for hh, op in ((38, 0.12), (30, 0.13), (22, 0.14), (14, 0.14)):
        inset = 4 + (38 - hh) * 0.35
        parts.append(el("rect", x=inset, y=24 - hh / 2, width=L - 2 * inset, height=hh, rx=hh / 2,
                        fill=WATER_DEEP, opacity=op))
    rnd = random.Random(300 + n)
    x = 9 + rnd.uniform(0, 5)
    while x < L - 15:
        seg = min(rnd.uniform(9, 24), L - 9 - x)
        y = 24 + rnd.uniform(-0.8, 0.8)
        bend = rnd.choice((-1.1, 1.1))
        parts.append(el("path", d=f"M {num(x)} {num(y)} q {num(seg / 2)} {num(bend)} {num(seg)} 0", fill="none",
                        stroke=WATER_LIGHT, stroke_width=1.8, stroke_linecap="round", opacity=0.4))
        x += seg + rnd.uniform(6, 13)
    return g(*parts)


def river(n, vertical):
    w, h = (C, n * C) if vertical else (n * C, C)

    def build(d):
        body = g(_river_depth(n), *[g(_river_cell(i), transform=f"translate({i * C} 0)") for i in range(n)])
        if vertical:
            body = g(body, transform=f"translate({C} 0) rotate(90)")
        return g(el("rect", x=0, y=0, width=w, height=h, fill=WATER), body)
    return doc(w, h, build)


def bridge(vertical_river):
    """Deck of a bridge drawn over a river cell. The horizontal-river bridge carries
    walkers up/down: planks run across, rails on the left and right."""
    def build(d):
        parts = [el("rect", x=7, y=-1, width=34, height=50, fill="#000000", opacity=0.18)]
        plank_cols = ["#d49a5c", "#c68b4f", "#d9a467", "#c99050", "#d39858", "#c28549"]
        for i in range(6):
            y = i * 8
            parts.append(el("rect", x=9, y=y + 0.5, width=30, height=7, rx=1.5, fill=plank_cols[i],
                            stroke=INK, stroke_width=1.4))
            parts.append(el("line", x1=13, y1=y + 3, x2=20, y2=y + 3, stroke=WOOD_DARK, stroke_width=0.9,
                            opacity=0.7))
            parts.append(el("circle", cx=12, cy=y + 4, r=0.8, fill=INK))
            parts.append(el("circle", cx=36, cy=y + 4, r=0.8, fill=INK))
        for x in (5, 39):
            parts.append(el("rect", x=x, y=0, width=4.5, height=48, fill="#a86d3a", stroke=INK, stroke_width=1.6))
            parts.append(el("line", x1=x + 1.4, y1=2, x2=x + 1.4, y2=46, stroke="#d8a26a", stroke_width=1))
            for y in (7, 41):
                parts.append(el("circle", cx=x + 2.25, cy=y, r=3.4, fill=WOOD_TOP, stroke=INK, stroke_width=1.6))
        body = g(*parts)
        if vertical_river:
            body = g(body, transform="rotate(90 24 24)")
        return body
    return doc(C, C, build)


def raft():
    def build(d):
        parts = [el("rect", x=3, y=5, width=42, height=40, rx=9, fill="#ffffff", opacity=0.3),
                 el("rect", x=5, y=8, width=38, height=36, rx=6, fill="#000000", opacity=0.2)]
        cols = ["#c88b4e", "#d69b5c", "#c48549", "#d19656", "#c98d50"]
        for i in range(5):
            x = 6 + i * 7.2
            f = d.linear([(0, lighten(cols[i], 0.15)), (1, darken(cols[i], 0.15))], 0, 0, 100, 0)
            parts.append(el("rect", x=x, y=6, width=7, height=36, rx=3.4, fill=f, stroke=INK, stroke_width=1.5))
            parts.append(el("ellipse", cx=x + 3.5, cy=9, rx=2.6, ry=1.6, fill=WOOD_TOP, stroke=INK,
                            stroke_width=0.9))
        for y in (15, 33):
            parts.append(el("rect", x=4.5, y=y, width=39, height=3.4, rx=1.5, fill="#e8d29a", stroke=INK,
                            stroke_width=1.3))
            for i in range(5):
                parts.append(el("line", x1=8 + i * 7.2, y1=y + 0.4, x2=10 + i * 7.2, y2=y + 3, stroke="#b39a5c",
                                stroke_width=0.8))
        return g(*parts)
    return doc(C, C, build)


# ---- grass -----------------------------------------------------------------

def _scallop_rect(x, y, w, h, step=8.0, bulge=0.7, corner=8.0):
    """Bumpy-edged rounded rectangle, traced clockwise."""
    p = []
    r = corner
    segs = [((x + r, y), (x + w - r, y)), ((x + w, y + r), (x + w, y + h - r)),
            ((x + w - r, y + h), (x + r, y + h)), ((x, y + h - r), (x, y + r))]
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for (a, b), (ccx, ccy, ang) in zip(segs, corners):
        L = math.hypot(b[0] - a[0], b[1] - a[1])
        n = max(1, round(L / step))
        for i in range(n):
            t = i / n
            p.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        p.append(b)
        p.append((ccx + r * math.cos(math.radians(ang + 45)), ccy + r * math.sin(math.radians(ang + 45))))
    d = [f"M {num(p[0][0])} {num(p[0][1])}"]
    for i in range(len(p)):
        x0, y0 = p[i]
        x1, y1 = p[(i + 1) % len(p)]
        rr = max(0.5, math.hypot(x1 - x0, y1 - y0) * bulge)
        d.append(f"A {num(rr)} {num(rr)} 0 0 1 {num(x1)} {num(y1)}")
    d.append("Z")
    return " ".join(d)


def _tuft(x, y, s=1.0, col=GRASS_DARK):
    return el("path", d=f"M {num(x - 3.2 * s)} {num(y - 2.2 * s)} L {num(x - 1.4 * s)} {num(y + 1.4 * s)} "
                        f"L {num(x)} {num(y - 3.6 * s)} L {num(x + 1.4 * s)} {num(y + 1.4 * s)} "
                        f"L {num(x + 3.2 * s)} {num(y - 2.2 * s)}",
              fill="none", stroke=col, stroke_width=1.5 * s, stroke_linecap="round", stroke_linejoin="round")


def grass(n):
    size = n * C

    def build(d):
        rnd = random.Random(500 + n)
        fill = d.radial([(0, GRASS_LIGHT), (0.7, GRASS), (1, mix(GRASS, GRASS_DARK, 0.25))], cx=45, cy=40, r=75)
        parts = [el("path", d=_scallop_rect(3, 3, size - 6, size - 6, 7.5, 0.68, 7), fill=fill,
                    stroke=GRASS_EDGE, stroke_width=2.2, stroke_linejoin="round")]
        for cy in range(n):
            for cx in range(n):
                ox, oy = cx * C, cy * C
                for tx, ty in ((13, 15), (33, 12), (22, 27), (12, 36), (36, 34)):
                    parts.append(_tuft(ox + tx + rnd.uniform(-2.5, 2.5), oy + ty + rnd.uniform(-2, 2),
                                       rnd.uniform(0.85, 1.1)))
                fx, fy = ox + rnd.uniform(14, 34), oy + rnd.uniform(14, 34)
                col = "#ffffff" if (cx + cy) % 2 == 0 else "#ffe14a"
                for k in range(4):
                    a = math.radians(45 + 90 * k)
                    parts.append(el("circle", cx=fx + 1.5 * math.cos(a), cy=fy + 1.5 * math.sin(a), r=1.25, fill=col))
                parts.append(el("circle", cx=fx, cy=fy, r=0.9, fill="#f29a2e"))
        return g(*parts)
    return doc(size, size, build)


# ---- stones ----------------------------------------------------------------

def _rock(d, pts_outline, facets, crack=None):
    fill = d.linear([(0, STONE_LIGHT), (0.55, STONE), (1, STONE_DARK)], 20, 0, 80, 100)
    parts = [el("polygon", points=pts(pts_outline), fill=fill, stroke=INK, stroke_width=2.2,
                stroke_linejoin="round")]
    for poly, col in facets:
        parts.append(el("polygon", points=pts(poly), fill=col, stroke=INK, stroke_width=1.1,
                        stroke_linejoin="round", stroke_opacity=0.6))
    if crack:
        parts.append(el("path", d=crack, fill="none", stroke=INK, stroke_width=1.2, stroke_linecap="round",
                        stroke_linejoin="round", opacity=0.7))
    return g(*parts)


def stone1():
    def build(d):
        outline = [(6, 38), (8, 22), (16, 11), (29, 8), (40, 16), (43, 30), (39, 40), (22, 42)]
        facets = [([(16, 11), (29, 8), (33, 18), (20, 21)], STONE_LIGHT),
                  ([(33, 18), (40, 16), (43, 30), (36, 31)], STONE_DARK),
                  ([(8, 22), (16, 11), (20, 21), (13, 27)], mix(STONE_LIGHT, STONE, 0.4))]
        return g(el("ellipse", cx=24, cy=41.5, rx=19, ry=3.5, fill="#000000", opacity=0.18),
                 _rock(d, outline, facets, "M 22 29 L 25 33 L 23.5 37"),
                 el("path", d="M 18 14.5 L 25 12.5", stroke="#ffffff", stroke_width=1.4, stroke_linecap="round",
                    opacity=0.7))
    return doc(C, C, build)


def stone2():
    def build(d):
        big = [(8, 78), (10, 46), (24, 24), (48, 14), (70, 20), (84, 40), (88, 66), (80, 84), (46, 88), (20, 86)]
        facets = [([(24, 24), (48, 14), (56, 34), (32, 42)], STONE_LIGHT),
                  ([(56, 34), (70, 20), (84, 40), (72, 52)], mix(STONE, STONE_DARK, 0.4)),
                  ([(72, 52), (84, 40), (88, 66), (76, 70)], STONE_DARK),
                  ([(10, 46), (24, 24), (32, 42), (20, 56)], mix(STONE_LIGHT, STONE, 0.4))]
        small = [(62, 90), (64, 76), (74, 68), (88, 72), (92, 86), (84, 93)]
        small_f = [([(64, 76), (74, 68), (80, 78), (70, 82)], STONE_LIGHT)]
        return g(el("ellipse", cx=48, cy=86, rx=42, ry=7, fill="#000000", opacity=0.18),
                 _rock(d, big, facets, "M 40 56 L 46 64 L 43 74 M 46 64 L 54 66"),
                 el("path", d="M 32 28 L 46 21", stroke="#ffffff", stroke_width=2.2, stroke_linecap="round",
                    opacity=0.7),
                 _rock(d, small, small_f))
    return doc(2 * C, 2 * C, build)


# ---- cell states (level editor picker; drawn over a cell) ------------------

STEEL = "#a7b1bd"
STEEL_LIGHT = "#e2e8ef"
STEEL_DARK = "#66717e"
ICE = "#d2f0ff"
ICE_EDGE = "#6fb6e6"


def _rivet(x, y, r=1.9):
    return g(el("circle", cx=x, cy=y, r=r, fill=STEEL_DARK, stroke=INK, stroke_width=0.9),
             el("circle", cx=x - r * 0.3, cy=y - r * 0.3, r=r * 0.4, fill="#ffffff", opacity=0.8))


def _plate(d, x, y, w, h, r=5, rivets=True, vertical_grain=False):
    """A steel plate with bevel, sheen and corner rivets."""
    fill = d.linear([(0, STEEL_LIGHT), (0.45, STEEL), (1, STEEL_DARK)], 0, 0, 100, 100)
    parts = [el("path", d=round_rect_path(x, y, w, h, r), fill=fill, stroke=INK, stroke_width=2),
             el("path", d=round_rect_path(x + 2.6, y + 2.6, w - 5.2, h - 5.2, max(1.0, r - 2)), fill="none",
                stroke="#ffffff", stroke_width=1, opacity=0.45)]
    if vertical_grain:
        parts.append(el("path", d=f"M {num(x + w * 0.5)} {num(y + 7)} L {num(x + w * 0.5)} {num(y + h - 7)}",
                        stroke=STEEL_DARK, stroke_width=1.1, stroke_linecap="round", opacity=0.7))
    else:
        parts.append(el("path", d=f"M {num(x + 7)} {num(y + h - 10)} L {num(x + w - 10)} {num(y + 7)} "
                                  f"M {num(x + 12)} {num(y + h - 7)} L {num(x + w - 7)} {num(y + 12)}",
                        stroke="#ffffff", stroke_width=2, stroke_linecap="round", opacity=0.4))
    if rivets:
        m = 4.6
        for rx_, ry_ in ((x + m, y + m), (x + w - m, y + m), (x + m, y + h - m), (x + w - m, y + h - m)):
            parts.append(_rivet(rx_, ry_))
    return g(*parts)


def state_armor():
    def build(d):
        return g(el("rect", x=4, y=5, width=41, height=41, rx=6, fill="#000000", opacity=0.2),
                 _plate(d, 3, 3, 42, 42, 6),
                 el("path", d="M 15 24 L 33 24 M 24 15 L 24 33", stroke=STEEL_DARK, stroke_width=1.3,
                    stroke_linecap="round", opacity=0.55))
    return doc(C, C, build)


def state_side_armor():
    def build(d):
        parts = []
        for x in (3, 34):
            parts.append(el("rect", x=x + 1, y=5, width=11, height=41, rx=3, fill="#000000", opacity=0.2))
            p = _plate(d, x, 3, 11, 42, 3, rivets=False, vertical_grain=True)
            parts.append(p)
            for y in (8, 24, 40):
                parts.append(_rivet(x + 5.5, y, 1.6))
        return g(*parts)
    return doc(C, C, build)


def state_ice(level):
    """Ice over a cell; level 1..3 gets thicker: denser tint, wider frost rim, a deeper slab
    edge showing below and right, and more cracks."""
    def build(d):
        tint = (0.4, 0.6, 0.8)[level - 1]
        rim = (1.2, 2.8, 4.2)[level - 1]
        off = (0.0, 2.0, 3.6)[level - 1]       # visible slab thickness
        o = 3.4                                # keeps the outline 2 px inside
        size = 41.6 - off
        sheen = d.linear([(0, "#ffffff", 0.9), (0.5, "#ffffff", 0.0), (1, "#ffffff", 0.0)], 0, 0, 100, 100)
        parts = []
        if off:
            parts.append(el("path", d=round_rect_path(o + off, o + off, size, size, 7), fill=ICE_EDGE,
                            opacity=0.85, stroke=ICE_EDGE, stroke_width=1.4))
        top = round_rect_path(o, o, size, size, 7)
        parts += [el("path", d=top, fill=ICE, opacity=tint),
                  el("path", d=top, fill=sheen, opacity=0.35 + 0.15 * level),
                  el("path", d=round_rect_path(o + rim / 2, o + rim / 2, size - rim, size - rim, 7 - rim / 3),
                     fill="none", stroke="#ffffff", stroke_width=rim, opacity=0.55 + 0.12 * level),
                  el("path", d=top, fill="none", stroke=ICE_EDGE, stroke_width=1.4 + 0.3 * level)]
        parts.append(el("path", d="M 10 20 L 20 10 M 11 27 L 27 11", stroke="#ffffff", stroke_width=2.2,
                        stroke_linecap="round", opacity=0.85))
        if level >= 2:
            parts.append(el("path", d="M 27 36 L 35 28", stroke="#ffffff", stroke_width=2, stroke_linecap="round",
                            opacity=0.8))
            parts.append(el("path", d="M 30 14 L 26 21 L 30 25 L 27 32", fill="none", stroke=ICE_EDGE,
                            stroke_width=1.3, stroke_linecap="round", stroke_linejoin="round"))
        if level >= 3:
            parts.append(el("path", d="M 12 34 L 17.5 29.5 L 16.5 24.5 M 17.5 29.5 L 22 30.5", fill="none",
                            stroke=ICE_EDGE, stroke_width=1.3, stroke_linecap="round", stroke_linejoin="round"))
            for cx, cy in ((34.5, 10), (10, 34.5)):
                parts.append(el("path", d=f"M {cx - 3} {cy} L {cx + 3} {cy} M {cx} {cy - 3} L {cx} {cy + 3} "
                                          f"M {cx - 2} {cy - 2} L {cx + 2} {cy + 2} M {cx - 2} {cy + 2} L {cx + 2} {cy - 2}",
                                stroke="#ffffff", stroke_width=1.1, stroke_linecap="round"))
        return g(*parts)
    return doc(C, C, build)


def state_armor_open():
    """The plate swung open on its left hinge: empty frame with the plate seen edge-on at the left."""
    def build(d):
        frame = g(el("path", d=round_rect_path(3, 3, 42, 42, 6), fill="#000000", fill_opacity=0.12,
                     stroke=STEEL_DARK, stroke_width=2, stroke_dasharray="4 3"),
                  *[el("circle", cx=x, cy=y, r=1.4, fill=STEEL_DARK) for x, y in ((40.4, 7.6), (40.4, 40.4))])
        fill = d.linear([(0, STEEL_DARK), (0.5, STEEL), (1, STEEL_LIGHT)], 0, 0, 100, 0)
        door = "M 4 4 L 17 9 L 17 40 L 4 44 Z"
        plate = g(el("path", d=door, fill=fill, stroke=INK, stroke_width=2, stroke_linejoin="round"),
                  el("path", d="M 7 9 L 14 11.5 M 7 39 L 14 37", stroke="#ffffff", stroke_width=1.2,
                     stroke_linecap="round", opacity=0.5),
                  _rivet(13.8, 12.4, 1.5), _rivet(13.8, 36.4, 1.5))
        hinge = g(*[el("rect", x=2.6, y=y, width=4, height=6, rx=1.2, fill=STEEL_DARK, stroke=INK, stroke_width=1.1)
                    for y in (9, 33)])
        swing = el("path", d="M 21 10 Q 31 13 36 22", fill="none", stroke=INK, stroke_width=1.6,
                   stroke_linecap="round", opacity=0.55)
        arrow = el("polygon", points=pts([(20, 7.4), (23.6, 12.4), (18.4, 12)]), fill=INK, opacity=0.55)
        return g(frame, swing, arrow, plate, hinge)
    return doc(C, C, build)


# ---- guides, marks, floor --------------------------------------------------

def guide_dot():
    return doc(C, C, lambda d: g(
        el("circle", cx=24, cy=24, r=9, fill="#ffffff", opacity=0.35),
        el("circle", cx=24, cy=24, r=6, fill="#ffffff", stroke="#f28c28", stroke_width=3)))


def guide_hand():
    """64x64 pointing hand; fingertip at (22, 3)."""
    def build(d):
        skin = "#ffe0bd"
        shade_c = "#f0b98a"
        parts = [
            el("rect", x=17, y=2, width=10, height=30, rx=5, fill=skin, stroke=INK, stroke_width=2.4),
            el("path", d="M 15 30 Q 14 24 20 24 L 44 24 Q 50 25 50 32 L 50 46 Q 49 56 38 57 L 26 57 "
                         "Q 16 56 15 46 Z", fill=skin, stroke=INK, stroke_width=2.4, stroke_linejoin="round"),
            el("path", d="M 27 25 L 27 33 M 35 25 L 35 33 M 43 25.5 L 43 33", stroke=INK, stroke_width=1.8,
               stroke_linecap="round"),
            el("path", d="M 15.5 38 Q 8 36 7.5 42 Q 8 47 16 49", fill=skin, stroke=INK, stroke_width=2.4,
               stroke_linecap="round", stroke_linejoin="round"),
            el("path", d="M 20 50 Q 30 54 44 48", fill="none", stroke=shade_c, stroke_width=2,
               stroke_linecap="round"),
            el("rect", x=19.5, y=4.5, width=5, height=3.5, rx=1.6, fill="#ffffff", opacity=0.7),
            el("rect", x=18, y=56, width=30, height=7, rx=2.5, fill="#4a8fe0", stroke=INK, stroke_width=2.2),
        ]
        return g(*parts)
    return doc(64, 64, build)


def mark_win():
    def build(d):
        disc = d.radial([(0, "#7fe07a"), (1, "#2f9e3c")], cx=40, cy=35, r=70)
        rays = []
        for i in range(12):
            a = math.radians(i * 30)
            a2 = math.radians(i * 30 + 10)
            rays.append(el("polygon", points=pts([(100, 100), (100 + 98 * math.cos(a), 100 + 98 * math.sin(a)),
                                                  (100 + 98 * math.cos(a2), 100 + 98 * math.sin(a2))]),
                           fill="#ffe27a", opacity=0.55))
        return g(*rays,
                 el("circle", cx=100, cy=104, r=70, fill="#000000", opacity=0.15),
                 el("circle", cx=100, cy=98, r=70, fill=disc, stroke=INK, stroke_width=7),
                 el("circle", cx=100, cy=98, r=58, fill="none", stroke="#ffffff", stroke_width=4, opacity=0.45),
                 stroke_path("M 66 100 L 90 124 L 136 74", "#ffffff", 16, 28),
                 el("polygon", points=pts(star_points(160, 38, 17, 7)), fill="#ffd23f", stroke=INK,
                    stroke_width=3.5, stroke_linejoin="round"),
                 el("polygon", points=pts(star_points(38, 160, 12, 5)), fill="#ffd23f", stroke=INK,
                    stroke_width=3, stroke_linejoin="round"))
    return doc(200, 200, build)


def mark_lose():
    def build(d):
        disc = d.radial([(0, "#ff8a7a"), (1, "#c9353a")], cx=40, cy=35, r=70)
        return g(el("circle", cx=100, cy=106, r=72, fill="#000000", opacity=0.15),
                 el("circle", cx=100, cy=100, r=72, fill=disc, stroke=INK, stroke_width=7),
                 el("circle", cx=100, cy=100, r=60, fill="none", stroke="#ffffff", stroke_width=4, opacity=0.4),
                 stroke_path("M 72 72 L 128 128 M 128 72 L 72 128", "#ffffff", 17, 29))
    return doc(200, 200, build)


def grid_line():
    return doc(C, C, lambda d: el("rect", x=0, y=0, width=C, height=C, fill="none", stroke="#55702c",
                                  stroke_width=2, stroke_opacity=0.22))


def cell(light):
    col = FLOOR_LIGHT if light else FLOOR_DARK
    fleck = darken(col, 0.07)

    def build(d):
        parts = [el("rect", x=0, y=0, width=C, height=C, fill=col)]
        spots = ((11, 14), (33, 31)) if light else ((31, 12), (13, 34))
        for x, y in spots:
            parts.append(el("path", d=f"M {x - 2} {y} l 1 -2.2 M {x} {y} l 0 -3 M {x + 2} {y} l -1 -2.2",
                            stroke=fleck, stroke_width=1.2, stroke_linecap="round"))
        return g(*parts)
    return doc(C, C, build)

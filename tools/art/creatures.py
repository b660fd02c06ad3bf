"""Sheep and wolf drawings, parameterised by skin and pose.

Everything is drawn in a 48x48 cell box, animal facing right, feet near y=42.
"""
import math

from svgkit import (INK, el, g, cloud_path, star_points, pts, limb, mix, lighten,
                    shade, darken, luma, hexc)

# ---- sheep -----------------------------------------------------------------


class SheepSkin:
    def __init__(self, wool, accent, face=(58, 50, 66), extra=None):
        self.wool = hexc(wool)
        self.accent = hexc(accent)
        self.face = hexc(face)
        self.extra = extra  # accessory / pattern name


def _eye(x, y, mode, face, scale=1.0):
    s = scale
    if mode == "x":
        d = 1.6 * s
        return g(el("path", d=f"M {x-d} {y-d} L {x+d} {y+d} M {x+d} {y-d} L {x-d} {y+d}",
                    stroke="#ffffff", stroke_width=1.3 * s, stroke_linecap="round"))
    if mode == "closed":
        return el("path", d=f"M {x-1.8*s} {y} Q {x} {y+1.6*s} {x+1.8*s} {y}", fill="none",
                  stroke="#ffffff", stroke_width=1.2 * s, stroke_linecap="round")
    rx, ry = (2.2 * s, 2.6 * s) if mode != "wide" else (2.7 * s, 3.1 * s)
    pr = 1.3 * s if mode != "wide" else 1.0 * s
    return g(el("ellipse", cx=x, cy=y, rx=rx, ry=ry, fill="#ffffff"),
             el("circle", cx=x + 0.7 * s, cy=y + 0.4 * s, r=pr, fill=INK),
             el("circle", cx=x + 1.1 * s, cy=y - 0.2 * s, r=0.45 * s, fill="#ffffff"))


def sheep(defs, skin, legs=(0, 0, 0, 0), bob=0.0, eyes="open", shadow=True,
          flail=False):
    """Sheep standing on y=42. legs: horizontal foot offsets (back-far, back-near,
    front-far, front-near)."""
    wool, face, acc = skin.wool, skin.face, skin.accent
    wool_dark = shade(wool, 0.22)
    out = []
    if shadow:
        out.append(el("ellipse", cx=23, cy=43, rx=15, ry=3, fill="#000000", opacity=0.16))
    # legs
    hips = [(15.5, shade(face, 0.25)), (19, face), (29.5, shade(face, 0.25)), (33, face)]
    leg_svg = []
    for (x, col), dx in zip(hips, legs):
        if flail:
            leg_svg.append(limb(x, 31 + bob, x + dx * 1.4, 42.5 + bob, col, 2.9, 4.9))
        else:
            leg_svg.append(limb(x, 31 + bob, x + dx, 41.3, col, 2.9, 4.9))
    out.append(g(*leg_svg))
    b = bob
    # tail puff
    tuft = acc if skin.extra == "cocoa" else wool
    out.append(el("path", d=cloud_path(8, 23.5 + b, 3.6, 3.4, 5, 0.7), fill=tuft,
                  stroke=INK, stroke_width=2))
    # body
    body_fill = defs.radial([(0, lighten(wool, 0.45)), (0.55, wool), (1, wool_dark)],
                            cx=38, cy=30, r=75)
    body_d = cloud_path(22, 26 + b, 15, 10.5, 12, 0.6,
                        jitter=[0.02, -0.03, 0.03, 0, -0.02, 0.04, -0.01, 0.02, -0.03, 0.01, 0.03, -0.02],
                        start=0.2)
    out.append(el("path", d=body_d, fill=body_fill, stroke=INK, stroke_width=2.2,
                  stroke_linejoin="round"))
    # patterns on the wool
    if skin.extra == "spots":
        for cx, cy, rx, ry, rot in ((15, 23, 3.4, 2.6, -20), (24, 30, 3.0, 2.2, 15),
                                    (26, 20, 2.4, 1.8, 0), (12.5, 30, 1.8, 1.5, 0)):
            out.append(el("ellipse", cx=cx, cy=cy + b, rx=rx, ry=ry, fill=acc,
                          transform=f"rotate({rot} {cx} {cy + b})"))
    elif skin.extra == "stars":
        for cx, cy, r in ((14, 22, 2.8), (24, 29, 2.4), (25.5, 20, 1.8), (12, 30, 1.5)):
            out.append(el("polygon", points=pts(star_points(cx, cy + b, r, r * 0.45)), fill=acc))
    # wool curls
    curl = shade(wool, 0.3)
    for cx, cy in ((13, 26), (20, 22), (19, 30), (27, 27)):
        out.append(el("path", d=f"M {cx-2} {cy+b} a 2 2 0 1 1 2.6 1.9", fill="none",
                      stroke=curl, stroke_width=1.1, stroke_linecap="round", opacity=0.8))
    # neck accessories sit between body and head
    if skin.extra == "scarf_beanie":
        out.append(_scarf(acc, b))
    if skin.extra == "bell":
        out.append(_bell_collar(acc, b))
    # ear
    out.append(el("ellipse", cx=30.3, cy=17.8 + b, rx=4.4, ry=2.1, fill=face, stroke=INK,
                  stroke_width=1.6, transform=f"rotate(-28 30.3 {17.8 + b})"))
    out.append(el("ellipse", cx=30.1, cy=17.9 + b, rx=2.6, ry=0.9, fill="#e79aa6",
                  transform=f"rotate(-28 30.1 {17.9 + b})"))
    # head
    head_fill = defs.radial([(0, lighten(face, 0.25)), (1, face)], cx=45, cy=35, r=70)
    out.append(el("ellipse", cx=37.5, cy=22.5 + b, rx=8.2, ry=6.4, fill=head_fill, stroke=INK,
                  stroke_width=2.0, transform=f"rotate(32 37.5 {22.5 + b})"))
    # tuft of wool on the head
    if skin.extra not in ("scarf_beanie", "cap"):
        out.append(el("path", d=cloud_path(33.5, 15.6 + b, 4.4, 2.9, 6, 0.66, start=0.4), fill=tuft,
                      stroke=INK, stroke_width=1.7))
    # face details
    out.append(_eye(38.6, 20.2 + b, eyes, face))
    out.append(el("circle", cx=40.5, cy=25.2 + b, r=1.5, fill="#f08a9a", opacity=0.55))
    out.append(el("path", d=f"M 42.6 {27 + b} q 1.2 0.6 2.2 -0.4", fill="none",
                  stroke=lighten(face, 0.45), stroke_width=1, stroke_linecap="round"))
    # head wear
    hats = {"bow": _bow, "flower": _flower, "scarf_beanie": _beanie, "cap": _cap,
            "party": _party_hat, "crown": _crown}
    if skin.extra in hats:
        out.append(hats[skin.extra](acc, b))
    return g(*out)


def _scarf(acc, b):
    stripe = lighten(acc, 0.45)
    band = (f"M 27 {22 + b} Q 31 {27.5 + b} 36.5 {27 + b} L 36 {30.5 + b} "
            f"Q 30 {31.5 + b} 26 {26 + b} Z")
    tail = f"M 29 {27 + b} L 26.5 {35.5 + b} L 30.5 {35.8 + b} L 31.8 {28.5 + b} Z"
    return g(el("path", d=tail, fill=darken(acc, 0.12), stroke=INK, stroke_width=1.5,
                stroke_linejoin="round"),
             el("line", x1=27.2, y1=33 + b, x2=30.8, y2=33.2 + b, stroke=stripe, stroke_width=1.1),
             el("path", d=band, fill=acc, stroke=INK, stroke_width=1.6, stroke_linejoin="round"),
             el("path", d=f"M 30 {27.6 + b} L 29.2 {30.3 + b} M 33.3 {28.6 + b} L 32.9 {31.1 + b}",
                stroke=stripe, stroke_width=1.1))


def _bell_collar(acc, b):
    return g(el("path", d=f"M 28 {24 + b} Q 32 {29 + b} 37 {28 + b}", fill="none", stroke=INK,
                stroke_width=3.6, stroke_linecap="round"),
             el("path", d=f"M 28 {24 + b} Q 32 {29 + b} 37 {28 + b}", fill="none",
                stroke="#d94a4a", stroke_width=2, stroke_linecap="round"),
             el("circle", cx=32.6, cy=30.6 + b, r=2.7, fill=acc, stroke=INK, stroke_width=1.4),
             el("circle", cx=31.8, cy=29.8 + b, r=0.8, fill=lighten(acc, 0.6)),
             el("line", x1=32.6, y1=31.6 + b, x2=32.6, y2=33 + b, stroke=INK, stroke_width=1))


def _bow(acc, b):
    y = 13.2 + b
    return g(el("path", d=f"M 33.5 {y} L 28.6 {y-3.4} L 28.8 {y+3.2} Z", fill=acc, stroke=INK,
                stroke_width=1.4, stroke_linejoin="round"),
             el("path", d=f"M 33.5 {y} L 38.4 {y-3.2} L 38.2 {y+3.4} Z", fill=acc, stroke=INK,
                stroke_width=1.4, stroke_linejoin="round"),
             el("circle", cx=33.5, cy=y, r=1.7, fill=lighten(acc, 0.25), stroke=INK, stroke_width=1.3))


def _flower(acc, b):
    cx, cy = 34.2, 12.8 + b
    petals = []
    for i in range(5):
        a = math.radians(-90 + 72 * i)
        petals.append(el("circle", cx=cx + 2.3 * math.cos(a), cy=cy + 2.3 * math.sin(a), r=1.9,
                         fill=acc, stroke=INK, stroke_width=1.1))
    return g(*petals, el("circle", cx=cx, cy=cy, r=1.6, fill="#7a4a1e", stroke=INK, stroke_width=0.9))


def _beanie(acc, b):
    y = b
    return g(el("path", d=f"M 28.6 {17.6 + y} Q 29.5 {8.8 + y} 35.6 {9.6 + y} Q 41 {10.8 + y} 40.6 {17.2 + y} Z",
                fill=acc, stroke=INK, stroke_width=1.6, stroke_linejoin="round"),
             el("rect", x=27.8, y=15.6 + y, width=13.6, height=3.6, rx=1.6, fill=lighten(acc, 0.55),
                stroke=INK, stroke_width=1.4, transform=f"rotate(6 34.6 {17.4 + y})"),
             el("circle", cx=35, cy=8.2 + y, r=2.3, fill="#ffffff", stroke=INK, stroke_width=1.3))


def _cap(acc, b):
    y = b
    return g(el("path", d=f"M 29.2 {17.4 + y} Q 30 {10.2 + y} 36 {11 + y} Q 40.5 {12.2 + y} 40.4 {17 + y} Z",
                fill=acc, stroke=INK, stroke_width=1.6, stroke_linejoin="round"),
             el("path", d=f"M 38 {16.2 + y} Q 43 {14.6 + y} 46.4 {16.4 + y} Q 43.5 {18.4 + y} 39 {18.2 + y} Z",
                fill=darken(acc, 0.15), stroke=INK, stroke_width=1.5, stroke_linejoin="round"),
             el("circle", cx=34.5, cy=10.9 + y, r=1.1, fill=lighten(acc, 0.5), stroke=INK, stroke_width=0.8),
             el("path", d=f"M 33 {12.5 + y} Q 31.4 {14.5 + y} 31.2 {17 + y}", fill="none",
                stroke=lighten(acc, 0.35), stroke_width=1))


def _party_hat(acc, b):
    y = b
    # tip kept low enough that the bobbing walk frame stays 2 px inside the cell
    base_l, base_r, tip = (29.2, 15.2 + y), (37.4, 13.6 + y), (32.2, 5.4 + y)
    stripe = "#ffffff"
    return g(el("polygon", points=pts([base_l, base_r, tip]), fill=acc, stroke=INK, stroke_width=1.5,
                stroke_linejoin="round"),
             el("path", d=f"M 30.5 {11.7 + y} L 35.9 {10.7 + y} M 31.3 {8.6 + y} L 34.3 {8 + y}",
                stroke=stripe, stroke_width=1.5, stroke_linecap="round"),
             el("circle", cx=tip[0], cy=tip[1], r=1.9, fill="#ffd23f", stroke=INK, stroke_width=1.2))


def _crown(acc, b):
    y = b
    p = [(28.8, 15.6 + y), (28.4, 9 + y), (31.2, 12 + y), (33.6, 7.6 + y), (35.8, 11.8 + y),
         (38.8, 8.8 + y), (38.6, 15.2 + y)]
    return g(el("polygon", points=pts(p), fill=acc, stroke=INK, stroke_width=1.5, stroke_linejoin="round"),
             el("circle", cx=33.7, cy=13.2 + y, r=1.2, fill="#e0405a", stroke=INK, stroke_width=0.8),
             el("circle", cx=30.4, cy=13.6 + y, r=0.8, fill="#4aa0e0"),
             el("circle", cx=37, cy=13.1 + y, r=0.8, fill="#4aa0e0"))


# ---- wolf ------------------------------------------------------------------


class WolfSkin:
    def __init__(self, fur, accent, extra=None, belly=None, eye="#ffd23f"):
        self.fur = hexc(fur)
        self.accent = hexc(accent)
        self.extra = extra
        self.belly = hexc(belly) if belly else lighten(self.fur, 0.5)
        self.eye = eye


def wolf(defs, skin, phase=0.0, bob=0.0, eyes="open", shadow=True, walk=True, flail=False):
    fur, acc = skin.fur, skin.accent
    fur_dark = shade(fur, 0.3)
    out = []
    b = bob
    if shadow:
        out.append(el("ellipse", cx=23, cy=43.5, rx=17, ry=3, fill="#000000", opacity=0.16))
    # legs: (hip x, phase offset, far?)
    legs = [(12.5, math.pi, True), (15.5, 0.0, False), (29.5, 0.0, True), (32.5, math.pi, False)]
    leg_far, leg_near = [], []
    for hx, off, far in legs:
        a = phase + off
        dx = 3.4 * math.sin(a) if walk else 0.0
        lift = 1.6 * max(0.0, math.cos(a)) if walk else 0.0
        col = shade(fur, 0.28) if far else fur
        if flail:
            # paws splayed in a panic: back legs kick back, front legs reach forward
            spread = {12.5: -5.2, 15.5: -2.4, 29.5: 2.4, 32.5: 5.2}[hx]
            seg = limb(hx, 28 + b, hx + spread, 37.5 + b - abs(spread) * 0.35, col, 3.2, 5.4)
        else:
            knee_x = hx + dx * 0.5 + (0.8 if hx > 20 else -0.6)
            seg = (el("path", d=f"M {hx} {28 + b} L {knee_x} {35.5 + b * 0.5} L {hx + dx} {41.6 - lift}",
                      fill="none", stroke=INK, stroke_width=5.4, stroke_linecap="round",
                      stroke_linejoin="round") +
                   el("path", d=f"M {hx} {28 + b} L {knee_x} {35.5 + b * 0.5} L {hx + dx} {41.6 - lift}",
                      fill="none", stroke=col, stroke_width=3.2, stroke_linecap="round",
                      stroke_linejoin="round"))
        (leg_far if far else leg_near).append(seg)
    out.extend(leg_far)
    # tail (behind body), sways with the walk
    sw = 1.4 * math.sin(phase) if walk else 0.0
    tail = (f"M 11 {20.5 + b} Q 6 {19.5 + b + sw} 3.6 {15 + b + sw} L 1.4 {10.4 + b + sw} "
            f"L 4.6 {11.4 + b + sw} L 5 {8.6 + b + sw} L 7.6 {11.8 + b + sw} "
            f"Q 9.6 {15.6 + b} 13.5 {17.6 + b} Z")
    out.append(el("path", d=tail, fill=fur, stroke=INK, stroke_width=1.9, stroke_linejoin="round"))
    tip = (f"M 1.4 {10.4 + b + sw} L 4.6 {11.4 + b + sw} L 5 {8.6 + b + sw} L 6.6 {10.6 + b + sw} "
           f"Q 5.2 {13.6 + b + sw} 3 {13.6 + b + sw} Z")
    out.append(el("path", d=tip, fill=acc if skin.extra != "tiger" else skin.belly,
                  stroke=INK, stroke_width=1.2, stroke_linejoin="round"))
    # body
    body_fill = defs.linear([(0, lighten(fur, 0.18)), (0.6, fur), (1, fur_dark)], 0, 0, 0, 100)
    body = (f"M 9 {23.5 + b} C 9 {16.5 + b} 19 {15.8 + b} 26 {16.4 + b} "
            f"C 32 {17 + b} 37 {18.5 + b} 36.8 {24.5 + b} C 36.6 {30.5 + b} 31 {31.6 + b} 26 {30.8 + b} "
            f"L 24 {32.6 + b} L 22.4 {30.6 + b} L 19.8 {32.2 + b} L 18.4 {30.4 + b} "
            f"C 12.5 {31 + b} 9 {29.5 + b} 9 {23.5 + b} Z")
    out.append(el("path", d=body, fill=body_fill, stroke=INK, stroke_width=2.1, stroke_linejoin="round"))
    # belly / chest light fur
    out.append(el("path", d=f"M 24 {29.6 + b} Q 30 {28.8 + b} 34.5 {25.5 + b} L 34 {29 + b} "
                           f"Q 30 {31 + b} 25.5 {30.4 + b} Z", fill=skin.belly, opacity=0.9))
    # back fur spikes
    out.append(el("path", d=f"M 14 {18.6 + b} L 16 {16.3 + b} L 17.6 {18 + b} L 19.8 {15.8 + b} "
                           f"L 21.4 {17.7 + b}", fill="none", stroke=INK, stroke_width=1.6,
                  stroke_linejoin="round", stroke_linecap="round"))
    out.append(el("path", d=f"M 14.3 {19 + b} L 16 {17.2 + b} L 17.6 {18.8 + b} L 19.8 {16.7 + b} "
                           f"L 21.4 {18.6 + b} Z", fill=fur))
    if skin.extra == "tiger":
        for x in (13, 17.5, 22, 26.5):
            out.append(el("path", d=f"M {x} {18.2 + b} Q {x + 1.6} {21.5 + b} {x - 0.2} {25 + b} "
                                   f"Q {x + 0.4} {21.5 + b} {x - 1.2} {18.8 + b} Z", fill=acc))
    elif skin.extra == "frost":
        for x, y, r in ((15, 22.5, 2.4), (22.5, 21.5, 2.0), (19, 26.5, 1.5)):
            out.append(_snowflake(x, y + b, r, acc))
    elif skin.extra == "cyber":
        out.append(el("path", d=f"M 11.5 {24 + b} L 17 {24 + b} L 19 {21.5 + b} L 27 {21.5 + b} "
                               f"M 15 {27.5 + b} L 21 {27.5 + b} L 23 {25 + b} L 29 {25 + b}",
                      fill="none", stroke=acc, stroke_width=1.4, stroke_linecap="round",
                      stroke_linejoin="round"))
        out.append(el("circle", cx=27, cy=21.5 + b, r=1.1, fill=acc))
        out.append(el("circle", cx=29, cy=25 + b, r=1.1, fill=acc))
    out.extend(leg_near)
    out.append(_wolf_head(defs, skin, b, eyes))
    if skin.extra == "bandana":
        out.append(g(el("path", d=f"M 29 {22.5 + b} Q 34 {26.5 + b} 38.5 {25 + b} L 33.6 {32 + b} Z",
                        fill=acc, stroke=INK, stroke_width=1.5, stroke_linejoin="round"),
                     el("circle", cx=33.2, cy=26.6 + b, r=0.7, fill="#ffffff"),
                     el("circle", cx=34.6, cy=28.8 + b, r=0.6, fill="#ffffff"),
                     el("circle", cx=36, cy=26.4 + b, r=0.6, fill="#ffffff")))
    return g(*out)


def _snowflake(x, y, r, col):
    d = []
    for i in range(3):
        a = math.radians(60 * i + 90)
        d.append(f"M {x - r * math.cos(a):.2f} {y - r * math.sin(a):.2f} "
                 f"L {x + r * math.cos(a):.2f} {y + r * math.sin(a):.2f}")
    return el("path", d=" ".join(d), stroke=col, stroke_width=1.1, stroke_linecap="round")


def _wolf_head(defs, skin, b, eyes):
    fur, acc = skin.fur, skin.accent
    inner_ear = acc if skin.extra == "arctic" else "#c9747e"
    out = []
    y = b

    def P(points):
        return pts([(x, yy + y) for x, yy in points])

    # far ear
    out.append(el("polygon", points=P([(35, 12.6), (38.6, 2.4), (41.6, 12.6)]),
                  fill=shade(fur, 0.25), stroke=INK, stroke_width=1.7, stroke_linejoin="round"))
    if skin.extra == "mohawk":
        spikes = [(29.2, 13.4), (28.2, 6.2), (31.6, 10), (32.2, 2.8), (35, 8.8), (37.4, 3.6), (38, 11.6)]
        out.append(el("polygon", points=P(spikes), fill=acc, stroke=INK,
                      stroke_width=1.5, stroke_linejoin="round"))
    # neck ruff + skull
    ruff = [(29.5, 26), (28, 21.5), (29.6, 17), (31.4, 12.4), (37, 9.8), (42.4, 12.8),
            (43, 21.6), (41, 26), (38.8, 24.6), (37.2, 28.2), (35, 25.8), (33, 29), (31.4, 25.6)]
    out.append(el("polygon", points=P(ruff), fill=fur, stroke=INK,
                  stroke_width=1.9, stroke_linejoin="round"))
    # near ear
    out.append(el("polygon", points=P([(30.6, 13), (31.6, 1.8), (37, 10.8)]),
                  fill=fur, stroke=INK, stroke_width=1.7, stroke_linejoin="round"))
    out.append(el("polygon", points=P([(32, 11.4), (32.4, 5.2), (35, 10.6)]), fill=inner_ear))
    # cheek light fur
    out.append(el("polygon", points=P([(32.6, 22.4), (35.4, 20), (40.5, 21.5), (38.6, 24.2),
                                       (36.8, 23.4), (35.2, 25.8)]), fill=skin.belly))
    # open mouth, lower jaw with teeth, upper jaw with teeth
    out.append(el("path", d=f"M 38.4 {20.4 + y} L 46.4 {19.6 + y} L 45.2 {25.6 + y} L 38 {25.2 + y} Z",
                  fill="#a3243a", stroke=INK, stroke_width=1.4, stroke_linejoin="round"))
    out.append(el("polygon", points=P([(38.8, 24.6), (39.8, 22), (41, 24.7), (42.2, 22.2), (43.4, 24.9),
                                       (44.4, 22.6), (45.2, 25)]),
                  fill="#ffffff", stroke=INK, stroke_width=0.7, stroke_linejoin="round"))
    out.append(el("path", d=f"M 37.6 {24.4 + y} L 45.4 {24.6 + y} Q 45.2 {27.2 + y} 42.4 {27.4 + y} "
                           f"L 37 {26.6 + y} Z", fill=fur, stroke=INK, stroke_width=1.6,
                  stroke_linejoin="round"))
    out.append(el("polygon", points=P([(39, 20.4), (40, 23.4), (41.2, 20.3), (42.4, 23.2), (43.6, 20.1),
                                       (44.7, 22.8), (45.8, 19.9)]),
                  fill="#ffffff", stroke=INK, stroke_width=0.7, stroke_linejoin="round"))
    snout = (f"M 37 {13.2 + y} Q 41.4 {13.4 + y} 44.6 {15.6 + y} Q 47.6 {16.6 + y} 47.4 {18.8 + y} "
             f"Q 47.2 {20.6 + y} 45.4 {20.6 + y} L 38.6 {21 + y} Z")
    out.append(el("path", d=snout, fill=fur, stroke=INK, stroke_width=1.8, stroke_linejoin="round"))
    out.append(el("path", d=f"M 39.4 {19.3 + y} Q 42.8 {19.6 + y} 45.8 {19.2 + y}", fill="none",
                  stroke=skin.belly, stroke_width=1.1, stroke_linecap="round", opacity=0.9))
    out.append(el("ellipse", cx=46.5, cy=16.9 + y, rx=1.8, ry=1.4, fill=INK))
    # eye + angry brow
    if eyes == "x":
        out.append(el("path", d=f"M 35.8 {13.6 + y} L 39.2 {17 + y} M 39.2 {13.6 + y} L 35.8 {17 + y}",
                      stroke=INK, stroke_width=1.5, stroke_linecap="round"))
    else:
        out.append(el("path", d=f"M 34.2 {16 + y} Q 37.2 {12.4 + y} 41.4 {14.8 + y} "
                               f"Q 38.4 {18.4 + y} 34.2 {16 + y} Z",
                      fill=skin.eye, stroke=INK, stroke_width=1.2, stroke_linejoin="round"))
        out.append(el("ellipse", cx=38, cy=15.4 + y, rx=0.8, ry=1.6, fill=INK))
        out.append(el("path", d=f"M 33.4 {12.4 + y} L 41.8 {14 + y}", stroke=INK, stroke_width=2.0,
                      stroke_linecap="round"))
    hats = {"pirate": _pirate, "viking": _viking, "crown": _wolf_crown}
    if skin.extra in hats:
        out.append(hats[skin.extra](acc, y))
    return g(*out)


def _pirate(acc, y):
    return g(el("path", d=f"M 34.2 {12.8 + y} L 41.6 {17.8 + y}", stroke=INK, stroke_width=0.9),
             el("ellipse", cx=38.4, cy=15.8 + y, rx=2.5, ry=2.2, fill=acc, stroke=INK, stroke_width=0.8),
             el("path", d=f"M 27.5 {11.8 + y} Q 34 {0.5 + y} 41.5 {10.6 + y} Q 34.5 {8.4 + y} 27.5 {11.8 + y} Z",
                fill="#2b2730", stroke=INK, stroke_width=1.4, stroke_linejoin="round"),
             el("circle", cx=34.6, cy=6.6 + y, r=1.4, fill="#ffffff"),
             el("path", d=f"M 28.8 {10.8 + y} Q 34.5 {8 + y} 40.4 {9.8 + y}", fill="none",
                stroke="#e8c24a", stroke_width=0.9))


def _viking(acc, y):
    horn_l = f"M 31 {10.4 + y} Q 26.5 {9 + y} 26.4 {3.2 + y} Q 29.2 {6.6 + y} 32.6 {7.4 + y} Z"
    horn_r = f"M 39.4 {9.6 + y} Q 43.6 {8 + y} 43.4 {2.2 + y} Q 41 {5.8 + y} 37.8 {6.8 + y} Z"
    return g(el("path", d=horn_l, fill="#f4ead2", stroke=INK, stroke_width=1.3, stroke_linejoin="round"),
             el("path", d=horn_r, fill="#f4ead2", stroke=INK, stroke_width=1.3, stroke_linejoin="round"),
             el("path", d=f"M 30.4 {11.8 + y} Q 31 {4 + y} 35.6 {4.2 + y} Q 40.6 {4.4 + y} 40.6 {11.2 + y} Z",
                fill=acc, stroke=INK, stroke_width=1.5, stroke_linejoin="round"),
             el("rect", x=29.8, y=10.2 + y, width=11.4, height=2.6, rx=1, fill=darken(acc, 0.2),
                stroke=INK, stroke_width=1.2),
             el("circle", cx=32.5, cy=11.5 + y, r=0.6, fill="#ffffff"),
             el("circle", cx=35.5, cy=11.5 + y, r=0.6, fill="#ffffff"),
             el("circle", cx=38.5, cy=11.4 + y, r=0.6, fill="#ffffff"))


def _wolf_crown(acc, y):
    p = [(31, 11.6 + y), (30.4, 4.6 + y), (33.2, 7.6 + y), (35.6, 3.2 + y), (37.8, 7.4 + y),
         (40.8, 4.4 + y), (40.6, 11.2 + y)]
    return g(el("polygon", points=pts(p), fill=acc, stroke=INK, stroke_width=1.4, stroke_linejoin="round"),
             el("circle", cx=35.7, cy=9.3 + y, r=1.1, fill="#3a9ad9", stroke=INK, stroke_width=0.7))

"""UI pictures on the 720x1280 canvas. Buttons, panels, tabs and the top bar are
9-sliced with a 24 px border on every side."""
import math

from svgkit import (INK, Defs, document, el, g, star_points, pts, mix, lighten, darken,
                    round_rect_path, stroke_path, num)
import creatures as cr
import board

BORDER = 24

BUTTONS = {
    "green": "#5cc84a",
    "orange": "#ffa53a",
    "blue": "#48a4f0",
    "grey": "#b4bcc6",
}


def doc(w, h, build):
    d = Defs()
    return document(w, h, build(d), d)


# ---- buttons, panels -------------------------------------------------------

def button(base, pressed=False, disabled=False):
    W, H, R = 200, 90, 20

    def build(d):
        face_top = 8 if pressed else 2
        lip = darken(base, 0.28)
        face = d.linear([(0, lighten(base, 0.22)), (0.6, base), (1, darken(base, 0.06))])
        if pressed:
            face = d.linear([(0, darken(base, 0.05)), (1, darken(base, 0.14))])
        outline = INK if not disabled else "#8a8f96"
        parts = [el("path", d=round_rect_path(2, 10, W - 4, H - 12, R), fill=lip, stroke=outline,
                    stroke_width=4),
                 el("path", d=round_rect_path(2, face_top, W - 4, H - 14, R), fill=face, stroke=outline,
                    stroke_width=4)]
        if not disabled:
            parts.append(el("rect", x=16, y=face_top + 6, width=W - 32, height=10, rx=5, fill="#ffffff",
                            opacity=0.22 if pressed else 0.38))
        return g(*parts)
    return doc(W, H, build)


def panel(dark=False):
    W, H = 600, 400

    def build(d):
        if dark:
            fill, edge, line = "#2f3b58", "#1a2133", "#4d5f88"
        else:
            fill = d.linear([(0, "#fffaf0"), (1, "#fdeed2")])
            edge, line = INK, "#ead8b4"
        return g(el("path", d=round_rect_path(4, 12, W - 8, H - 12, 22), fill="#000000", opacity=0.2),
                 el("path", d=round_rect_path(3, 3, W - 6, H - 12, 20), fill=fill, stroke=edge,
                    stroke_width=5, fill_opacity=0.95 if dark else None),
                 el("path", d=round_rect_path(13, 13, W - 26, H - 32, 11), fill="none", stroke=line,
                    stroke_width=3))
    return doc(W, H, build)


def tab(on):
    W, H, R = 180, 80, 18

    def build(d):
        fill = d.linear([(0, "#fffaf0"), (1, "#fdeed2")]) if on else \
            d.linear([(0, "#e2c393"), (1, "#c9a571")])
        p = (f"M 2 {H} L 2 {R + 2} A {R} {R} 0 0 1 {R + 2} 2 L {W - R - 2} 2 "
             f"A {R} {R} 0 0 1 {W - 2} {R + 2} L {W - 2} {H}")
        parts = [el("path", d=p + " Z", fill=fill), el("path", d=p, fill="none", stroke=INK, stroke_width=4,
                                                      stroke_linejoin="round")]
        if on:
            parts.append(el("rect", x=14, y=8, width=W - 28, height=8, rx=4, fill="#ffffff", opacity=0.6))
        else:
            parts.append(el("line", x1=0, y1=H - 2, x2=W, y2=H - 2, stroke=INK, stroke_width=4))
        return g(*parts)
    return doc(W, H, build)


def top_bar():
    W, H = 720, 120

    def build(d):
        fill = d.linear([(0, "#5aa85e"), (1, "#3d8a49")])
        shadow = d.linear([(0, "#000000", 0.25), (1, "#000000", 0.0)])
        return g(el("rect", x=0, y=104, width=W, height=16, fill=shadow),
                 el("rect", x=0, y=0, width=W, height=104, fill=fill),
                 el("rect", x=0, y=5, width=W, height=4, fill="#ffffff", opacity=0.18),
                 el("rect", x=0, y=88, width=W, height=12, fill="#2f7440", opacity=0.6),
                 el("line", x1=0, y1=103, x2=W, y2=103, stroke=INK, stroke_width=4))
    return doc(W, H, build)


def bottom_bar():
    """The home screen's tab bar: the top bar's green with its edge and shadow on top."""
    W, H = 720, 160

    def build(d):
        fill = d.linear([(0, "#4f9e56"), (1, "#3a8446")])
        shadow = d.linear([(0, "#000000", 0.0), (1, "#000000", 0.22)])
        return g(el("rect", x=0, y=0, width=W, height=16, fill=shadow),
                 el("rect", x=0, y=16, width=W, height=H - 16, fill=fill),
                 el("rect", x=0, y=22, width=W, height=4, fill="#ffffff", opacity=0.18),
                 el("line", x1=0, y1=17, x2=W, y2=17, stroke=INK, stroke_width=4))
    return doc(W, H, build)


def tab_select():
    """The highlight behind the selected tab of the tab bar."""
    W, H, R = 180, 140, 26

    def build(d):
        fill = d.linear([(0, "#8fd77a"), (1, "#5fb552")])
        return g(el("path", d=round_rect_path(3, 3, W - 6, H - 6, R), fill=fill, stroke=INK, stroke_width=4),
                 el("rect", x=18, y=12, width=W - 36, height=9, rx=4.5, fill="#ffffff", opacity=0.35))
    return doc(W, H, build)


def badge():
    return doc(36, 36, lambda d: g(
        el("circle", cx=18, cy=18, r=16.5, fill=INK),
        el("circle", cx=18, cy=18, r=14.5, fill="#ffffff"),
        el("circle", cx=18, cy=18, r=12, fill=d.radial([(0, "#ff7a6a"), (1, "#e0303a")], 40, 35, 70)),
        el("ellipse", cx=15, cy=12.5, rx=5, ry=2.5, fill="#ffffff", opacity=0.45)))


def dot(on):
    if on:
        return doc(24, 24, lambda d: g(el("circle", cx=12, cy=12, r=9, fill="#ffffff", stroke=INK,
                                          stroke_width=3)))
    # solid mid-grey with a darker rim, so it reads on light panels as well as on dark ones
    return doc(24, 24, lambda d: g(el("circle", cx=12, cy=12, r=7, fill="#a3a8b0", stroke="#5c616a",
                                      stroke_width=2.4),
                                   el("ellipse", cx=10.6, cy=9.8, rx=2.6, ry=1.5, fill="#ffffff",
                                      opacity=0.35)))


def white():
    return doc(16, 16, lambda d: el("rect", x=0, y=0, width=16, height=16, fill="#ffffff"))


# ---- items -----------------------------------------------------------------

def diamond():
    def build(d):
        top = [(8, 23), (19, 10), (45, 10), (56, 23)]
        out = [(8, 23), (19, 10), (45, 10), (56, 23), (32, 56)]
        return g(el("ellipse", cx=32, cy=58, rx=14, ry=3, fill="#000000", opacity=0.15),
                 el("polygon", points=pts(out), fill="#3ab8f2", stroke=INK, stroke_width=3.2,
                    stroke_linejoin="round"),
                 el("polygon", points=pts(top), fill="#a6e8ff"),
                 el("polygon", points=pts([(19, 10), (25, 23), (32, 10)]), fill="#d9f6ff"),
                 el("polygon", points=pts([(32, 10), (39, 23), (45, 10)]), fill="#7fd6fb"),
                 el("polygon", points=pts([(8, 23), (25, 23), (32, 56)]), fill="#62cdf8"),
                 el("polygon", points=pts([(39, 23), (56, 23), (32, 56)]), fill="#1f8fd0"),
                 el("polygon", points=pts(out), fill="none", stroke=INK, stroke_width=3.2,
                    stroke_linejoin="round"),
                 el("path", d="M 8 23 L 56 23", stroke=INK, stroke_width=1.6, opacity=0.6),
                 el("polygon", points=pts(star_points(45, 12, 5, 1.6, 4)), fill="#ffffff"))
    return doc(64, 64, build)


def carrot():
    def build(d):
        body = d.linear([(0, "#ffa24a"), (1, "#e5641e")], 0, 0, 100, 0)
        carrot_g = g(
            el("path", d="M 32 14 Q 38 7 39.5 2.5 M 32 14 Q 30.5 6.5 26.5 3.5 M 32 14 Q 41 11 45.5 6", fill="none",
               stroke=INK, stroke_width=7, stroke_linecap="round"),
            el("path", d="M 32 14 Q 38 7 39.5 2.5 M 32 14 Q 30.5 6.5 26.5 3.5 M 32 14 Q 41 11 45.5 6", fill="none",
               stroke="#5cb83a", stroke_width=3.6, stroke_linecap="round"),
            el("path", d="M 22 18 Q 32 10 42 18 L 34 58 Q 32 62 30 58 Z", fill=body, stroke=INK,
               stroke_width=3, stroke_linejoin="round"),
            el("path", d="M 25 26 L 30 27 M 37 34 L 32 35 M 27 42 L 31 43", stroke="#b84a14",
               stroke_width=1.8, stroke_linecap="round"),
            el("path", d="M 27 20 Q 29 19 31 19.5", stroke="#ffffff", stroke_width=2, opacity=0.6,
               stroke_linecap="round", fill="none"))
        # leaves shortened and the tilted carrot centred so every leaf tip stays inside the 64 px box
        return g(carrot_g, transform="translate(-7 2.5) rotate(28 32 34)")
    return doc(64, 64, build)


def video():
    def build(d):
        fill = d.linear([(0, "#b07af5"), (1, "#7040d0")])
        holes = [el("rect", x=x, y=y, width=4, height=3, rx=1, fill="#ffffff", opacity=0.7)
                 for x in (12, 20, 28, 36, 44, 52) for y in (11, 50)]
        return g(el("rect", x=6, y=8, width=52, height=48, rx=10, fill=fill, stroke=INK, stroke_width=3.2),
                 *holes,
                 el("polygon", points=pts([(26, 21), (42, 32), (26, 43)]), fill="#ffffff", stroke=INK,
                    stroke_width=2.6, stroke_linejoin="round"))
    return doc(64, 64, build)


def lock():
    def build(d):
        body = d.linear([(0, "#ffd65a"), (1, "#e3a21c")])
        return g(el("path", d="M 20 30 L 20 22 A 12 12 0 0 1 44 22 L 44 30", fill="none", stroke=INK,
                    stroke_width=10, stroke_linecap="round"),
                 el("path", d="M 20 30 L 20 22 A 12 12 0 0 1 44 22 L 44 30", fill="none", stroke="#b8c0ca",
                    stroke_width=5, stroke_linecap="round"),
                 el("rect", x=12, y=28, width=40, height=30, rx=7, fill=body, stroke=INK, stroke_width=3.2),
                 el("circle", cx=32, cy=40, r=4, fill=INK),
                 el("rect", x=30.5, y=41, width=3, height=9, rx=1.5, fill=INK),
                 el("rect", x=16, y=31, width=32, height=4, rx=2, fill="#ffffff", opacity=0.45))
    return doc(64, 64, build)


# ---- icons (64x64, white glyph with dark outline) ----------------------------

W_FILL = "#ffffff"


def _shape(tag, **kw):
    return el(tag, fill=W_FILL, stroke=INK, stroke_width=3.4, stroke_linejoin="round", **kw)


def _arrow_head(x, y, ang, size=9):
    """Triangle whose base is centred on (x, y), pointing along ang (degrees)."""
    a = math.radians(ang)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    bx, by = x - ux * size * 0.15, y - uy * size * 0.15
    tip = (x + ux * size, y + uy * size)
    left = (bx + px * size * 0.85, by + py * size * 0.85)
    right = (bx - px * size * 0.85, by - py * size * 0.85)
    return _shape("polygon", points=pts([tip, left, right]))


def _arc_d(cx, cy, r, a0, a1):
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if abs(a1 - a0) % 360 > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return f"M {num(x0)} {num(y0)} A {r} {r} 0 {large} {sweep} {num(x1)} {num(y1)}", (x1, y1)


def icon_play():
    return _shape("polygon", points=pts([(20, 12), (50, 32), (20, 52)]))


def icon_run():
    return g(_shape("polygon", points=pts([(8, 14), (32, 32), (8, 50)])),
             _shape("polygon", points=pts([(30, 14), (56, 32), (30, 50)])))


def icon_next():
    return g(_shape("polygon", points=pts([(12, 12), (42, 32), (12, 52)])),
             _shape("rect", x=43, y=12, width=9, height=40, rx=3))


def icon_back():
    return _shape("polygon", points=pts([(6, 32), (28, 10), (28, 22), (56, 22), (56, 42), (28, 42), (28, 54)]))


def _circular_arrow(a0, a1, r=18, cx=32, cy=33, head_dir=1):
    d, (x1, y1) = _arc_d(cx, cy, r, a0, a1)
    tangent = a1 + 90 * head_dir
    return g(stroke_path(d, W_FILL, 6.5, 13.2, cap="round"),
             _arrow_head(x1, y1, tangent, 11))


def icon_undo():
    d = "M 50 48 Q 52 24 30 24 L 22 24"
    return g(stroke_path(d, W_FILL, 7, 13.6, cap="round"),
             _shape("polygon", points=pts([(6, 24), (24, 10), (24, 38)])))


def icon_retry():
    return _circular_arrow(-40, 230, 17, head_dir=1)


def icon_refresh():
    return g(_circular_arrow(-170, -35, 17, head_dir=1), _circular_arrow(10, 145, 17, head_dir=1))


def icon_hint():
    rays = "M 32 3 L 32 7 M 12 11 L 15 14 M 52 11 L 49 14 M 5 30 L 9 30 M 59 30 L 55 30"
    return g(el("path", d=rays, stroke=INK, stroke_width=3.4, stroke_linecap="round"),
             _shape("path", d="M 32 12 A 16 16 0 0 1 42 40.5 L 41 46 L 23 46 L 22 40.5 A 16 16 0 0 1 32 12 Z"),
             _shape("rect", x=23, y=48, width=18, height=6, rx=2.5),
             _shape("rect", x=26, y=55, width=12, height=5, rx=2.5),
             el("path", d="M 26 26 A 7 7 0 0 1 31 20", fill="none", stroke="#ffd23f", stroke_width=3,
                stroke_linecap="round"))


def icon_home():
    return g(_shape("polygon", points=pts([(6, 32), (32, 8), (58, 32), (51, 32), (51, 56), (13, 56), (13, 32)])),
             el("rect", x=27, y=38, width=11, height=18, rx=2, fill=INK),
             _shape("rect", x=42, y=11, width=7, height=13, rx=1.5))


def icon_shop():
    handle = "M 22 24 L 22 17 A 10 10 0 0 1 42 17 L 42 24"
    return g(stroke_path(handle, W_FILL, 3.6, 9.4, cap="round"),
             _shape("path", d="M 10 22 L 54 22 L 51 57 L 13 57 Z"),
             el("polygon", points=pts(star_points(32, 40, 9, 4)), fill="#ffd23f", stroke=INK, stroke_width=2,
                stroke_linejoin="round"))


def icon_skin():
    return _shape("path", d="M 22 8 Q 32 16 42 8 L 58 18 L 52 30 L 46 27 L 46 56 L 18 56 L 18 27 L 12 30 "
                            "L 6 18 Z")


def icon_settings():
    teeth, n = [], 8
    for i in range(n * 4):
        a = math.radians(i * 360 / (n * 4) - 6)
        r = 26 if (i % 4) in (1, 2) else 19
        teeth.append((32 + r * math.cos(a), 32 + r * math.sin(a)))
    d = "M " + " L ".join(f"{num(x)} {num(y)}" for x, y in teeth) + " Z "
    d += "M 40 32 A 8 8 0 1 0 24 32 A 8 8 0 1 0 40 32 Z"
    return el("path", d=d, fill=W_FILL, fill_rule="evenodd", stroke=INK, stroke_width=3.4,
              stroke_linejoin="round")


def _speaker():
    return _shape("polygon", points=pts([(6, 24), (16, 24), (30, 11), (30, 53), (16, 40), (6, 40)]))


def icon_sound():
    d1, _ = _arc_d(30, 32, 10, -45, 45)
    d2, _ = _arc_d(30, 32, 20, -48, 48)
    return g(_speaker(), stroke_path(d1, W_FILL, 4.5, 10), stroke_path(d2, W_FILL, 4.5, 10))


def icon_music():
    return g(_shape("polygon", points=pts([(22, 16), (52, 8), (52, 17), (22, 25)])),
             _shape("rect", x=19, y=16, width=6, height=30, rx=1),
             _shape("rect", x=49, y=8, width=6, height=30, rx=1),
             _shape("ellipse", cx=17, cy=47, rx=8, ry=6.5, transform="rotate(-18 17 47)"),
             _shape("ellipse", cx=47, cy=39, rx=8, ry=6.5, transform="rotate(-18 47 39)"))


def icon_vibration():
    zig_l = "M 10 18 L 5 24 L 10 30 L 5 36 L 10 42"
    zig_r = "M 54 18 L 59 24 L 54 30 L 59 36 L 54 42"
    return g(stroke_path(zig_l, W_FILL, 3.5, 8.5), stroke_path(zig_r, W_FILL, 3.5, 8.5),
             _shape("rect", x=18, y=6, width=28, height=52, rx=6),
             el("rect", x=23, y=13, width=18, height=32, rx=2, fill=INK, opacity=0.25),
             el("circle", cx=32, cy=51, r=2.6, fill=INK))


def _slash():
    return g(el("line", x1=10, y1=8, x2=54, y2=56, stroke=INK, stroke_width=11, stroke_linecap="round"),
             el("line", x1=10, y1=8, x2=54, y2=56, stroke="#e8404a", stroke_width=6, stroke_linecap="round"))


def icon_share():
    return g(stroke_path("M 18 32 L 46 16 M 18 32 L 46 48", W_FILL, 4, 10),
             _shape("circle", cx=18, cy=32, r=9), _shape("circle", cx=46, cy=15, r=9),
             _shape("circle", cx=46, cy=49, r=9))


def icon_levels():
    out = []
    for i in range(3):
        for j in range(3):
            out.append(_shape("rect", x=7 + j * 18, y=7 + i * 18, width=14, height=14, rx=3.5))
    return g(*out)


def icon_challenge():
    return g(stroke_path("M 15 18 Q 3 18 6 28 Q 9 36 19 37 M 49 18 Q 61 18 58 28 Q 55 36 45 37",
                         W_FILL, 3.8, 9.8),
             _shape("path", d="M 14 8 L 50 8 L 50 22 Q 50 40 32 42 Q 14 40 14 22 Z"),
             _shape("rect", x=28, y=41, width=8, height=8),
             _shape("rect", x=18, y=49, width=28, height=8, rx=2.5),
             el("polygon", points=pts(star_points(32, 23, 7, 3)), fill="#ffd23f", stroke=INK, stroke_width=1.6,
                stroke_linejoin="round"))


def icon_create():
    pencil = g(_shape("polygon", points=pts([(26, 10), (38, 10), (38, 46), (32, 58), (26, 46)])),
               el("polygon", points=pts([(28.8, 52.2), (32, 58), (35.2, 52.2)]), fill=INK),
               el("line", x1=26, y1=46, x2=38, y2=46, stroke=INK, stroke_width=2.6),
               _shape("rect", x=26, y=4, width=12, height=9, rx=3))
    return g(pencil, transform="rotate(40 32 32)")


def icon_close():
    return stroke_path("M 16 16 L 48 48 M 48 16 L 16 48", W_FILL, 9, 16)


def icon_star():
    return g(el("polygon", points=pts(star_points(32, 34, 28, 12.5)), fill="#ffd23f", stroke=INK,
                stroke_width=3.4, stroke_linejoin="round"),
             el("polygon", points=pts(star_points(32, 34, 17, 7.5)), fill="#ffe98a"))


def icon_heart():
    heart = "M 32 56 C 12 42 5 32 7 21 C 9 11 22 7 32 18 C 42 7 55 11 57 21 C 59 32 52 42 32 56 Z"
    return g(el("path", d=heart, fill="#ff6b7a", stroke=INK, stroke_width=3.4, stroke_linejoin="round"),
             el("path", d="M 16 20 Q 18 14 24 14", fill="none", stroke="#ffffff", stroke_width=3,
                stroke_linecap="round", opacity=0.7))


def icon_trash():
    return g(_shape("rect", x=14, y=20, width=36, height=38, rx=4),
             _shape("rect", x=8, y=12, width=48, height=8, rx=3),
             _shape("rect", x=25, y=6, width=14, height=7, rx=2.5),
             el("path", d="M 24 28 L 24 50 M 32 28 L 32 50 M 40 28 L 40 50", stroke=INK, stroke_width=3,
                stroke_linecap="round"))


def icon_check():
    return stroke_path("M 10 34 L 26 50 L 54 16", W_FILL, 9, 16)


def icon_user():
    return g(_shape("circle", cx=32, cy=20, r=12),
             _shape("path", d="M 8 58 Q 8 36 32 36 Q 56 36 56 58 Z"))


def icon_tools():
    wrench = ("M 44 6 A 14 14 0 0 0 30 24 L 8 46 A 6 6 0 0 0 18 56 L 40 34 A 14 14 0 0 0 58 20 L 50 26 "
              "L 42 22 L 38 14 Z")
    return _shape("path", d=wrench)


def icon_redo():
    return g(icon_undo(), transform="translate(64 0) scale(-1 1)")


def icon_eraser():
    body = g(_shape("rect", x=10, y=22, width=44, height=22, rx=5),
             el("rect", x=10, y=22, width=18, height=22, rx=5, fill="#f08a9a", stroke=INK, stroke_width=3.4),
             transform="rotate(-35 32 33)")
    return g(el("line", x1=14, y1=56, x2=52, y2=56, stroke=INK, stroke_width=3.4, stroke_linecap="round"), body)


def icon_flip():
    return g(el("line", x1=32, y1=6, x2=32, y2=58, stroke=INK, stroke_width=3.4, stroke_dasharray="5 4",
                stroke_linecap="round"),
             _shape("polygon", points=pts([(27, 14), (27, 50), (5, 50)])),
             el("polygon", points=pts([(37, 14), (37, 50), (59, 50)]), fill="#ffd23f", stroke=INK,
                stroke_width=3.4, stroke_linejoin="round"))


def icon_paste():
    return g(_shape("rect", x=12, y=10, width=40, height=48, rx=6),
             el("rect", x=22, y=5, width=20, height=11, rx=3.5, fill="#ffd23f", stroke=INK, stroke_width=3.4),
             el("path", d="M 21 28 L 43 28 M 21 37 L 43 37 M 21 46 L 35 46", stroke=INK, stroke_width=3,
                stroke_linecap="round"))


ICONS = {
    "icon_run": icon_run, "icon_undo": icon_undo, "icon_hint": icon_hint, "icon_retry": icon_retry,
    "icon_home": icon_home, "icon_skin": icon_skin, "icon_settings": icon_settings,
    "icon_sound": icon_sound, "icon_music": icon_music, "icon_vibration": icon_vibration,
    "icon_back": icon_back, "icon_share": icon_share, "icon_next": icon_next, "icon_play": icon_play,
    "icon_levels": icon_levels, "icon_challenge": icon_challenge, "icon_refresh": icon_refresh,
    "icon_create": icon_create, "icon_close": icon_close, "icon_star": icon_star, "icon_shop": icon_shop,
    "icon_heart": icon_heart, "icon_trash": icon_trash, "icon_check": icon_check, "icon_user": icon_user,
    "icon_tools": icon_tools, "icon_redo": icon_redo, "icon_eraser": icon_eraser, "icon_flip": icon_flip,
    "icon_paste": icon_paste,
}

OFF_ICONS = ("icon_sound", "icon_music", "icon_vibration")


# ---- logo ------------------------------------------------------------------

def logo():
    W, H = 400, 300

    def build(d):
        sky = d.linear([(0, "#8fd3ff"), (1, "#d8f1ff")])
        hill_back = d.linear([(0, "#9ed35a"), (1, "#74b23f")])
        hill_front = d.linear([(0, "#b9e063"), (1, "#8cc64a")])
        parts = [
            el("path", d=round_rect_path(4, 4, W - 8, H - 8, 40), fill=sky, stroke=INK, stroke_width=6),
            el("circle", cx=320, cy=70, r=34, fill="#ffe26a", stroke="#f7b733", stroke_width=5),
            el("path", d="M 60 60 a 16 14 0 0 1 30 -6 a 14 12 0 0 1 24 8 a 10 10 0 0 1 -4 18 L 62 80 "
                         "a 10 10 0 0 1 -2 -20 Z", fill="#ffffff", opacity=0.9),
            el("path", d="M 7 190 Q 110 130 220 170 Q 320 140 393 175 L 393 262 L 7 262 Z", fill=hill_back),
        ]
        # wolf behind the fence, facing the sheep
        parts.append(g(cr.wolf(d, cr.WolfSkin((138, 144, 156), (226, 228, 232)), phase=0.0, walk=False,
                               shadow=False),
                       transform="translate(392 78) scale(-2.9 2.9)"))
        parts.append(el("path", d="M 7 222 Q 200 196 393 222 L 393 262 Q 393 296 360 296 L 40 296 "
                                  "Q 7 296 7 262 Z", fill=hill_front))
        # fence
        for rail_y in (174, 198):
            parts.append(el("rect", x=222, y=rail_y, width=171, height=11, rx=4, fill="#b57a42", stroke=INK,
                            stroke_width=3.5))
        for i, x in enumerate((234, 280, 326, 372)):
            top = 150 + (i % 2) * 5
            parts.append(g(board._post(d, 8, 42, True),
                           transform=f"translate({x} {top}) scale(2.0) translate(-24 -8)"))
        # hero sheep
        parts.append(el("ellipse", cx=112, cy=258, rx=90, ry=12, fill="#000000", opacity=0.12))
        parts.append(g(cr.sheep(d, cr.SheepSkin((246, 244, 238), (58, 50, 66)), legs=(2, -2, -2, 2),
                                shadow=False),
                       transform="translate(6 66) scale(4.45)"))
        for x, y in ((250, 262), (300, 252), (356, 266), (60, 280)):
            parts.append(el("path", d=f"M {x - 8} {y - 6} L {x - 3} {y + 4} L {x} {y - 10} L {x + 3} {y + 4} "
                                     f"L {x + 8} {y - 6}", fill="none", stroke="#5b8a1f", stroke_width=3.5,
                            stroke_linecap="round", stroke_linejoin="round"))
        parts.append(el("path", d=round_rect_path(4, 4, W - 8, H - 8, 40), fill="none", stroke=INK,
                        stroke_width=6))
        return g(*parts)
    return doc(W, H, build)


# ---- app icon ---------------------------------------------------------------

def app_icon():
    """The desktop icon: the logo's sheep before its fence under the sky, on a rounded square."""
    S = 256

    def build(d):
        sky = d.linear([(0, "#8fd3ff"), (1, "#d8f1ff")])
        hill_back = d.linear([(0, "#9ed35a"), (1, "#74b23f")])
        hill_front = d.linear([(0, "#b9e063"), (1, "#8cc64a")])
        frame = round_rect_path(6, 6, S - 12, S - 12, 52)
        parts = [
            el("path", d=frame, fill=sky),
            el("circle", cx=196, cy=62, r=26, fill="#ffe26a", stroke="#f7b733", stroke_width=5),
            el("path", d="M 8 160 Q 90 112 170 146 Q 214 128 248 150 L 248 212 L 8 212 Z", fill=hill_back),
        ]
        for rail_y in (146, 168):
            parts.append(el("rect", x=150, y=rail_y, width=98, height=10, rx=4, fill="#b57a42", stroke=INK,
                            stroke_width=3.5))
        for i, x in enumerate((166, 206, 240)):
            parts.append(g(board._post(d, 8, 42, True),
                           transform=f"translate({x} {122 + (i % 2) * 5}) scale(1.8) translate(-24 -8)"))
        parts.append(el("path", d="M 8 190 Q 128 170 248 190 L 248 196 Q 248 250 196 250 L 60 250 "
                                  "Q 8 250 8 196 Z", fill=hill_front))
        parts.append(el("ellipse", cx=96, cy=222, rx=74, ry=10, fill="#000000", opacity=0.12))
        parts.append(g(cr.sheep(d, cr.SheepSkin((246, 244, 238), (58, 50, 66)), legs=(2, -2, -2, 2),
                                shadow=False),
                       transform="translate(4 52) scale(3.7)"))
        parts.append(el("path", d=frame, fill="none", stroke=INK, stroke_width=8))
        return g(*parts)
    return doc(S, S, build)


# ---- side fill -------------------------------------------------------------

SIDE_MEADOW = "#5f9c4a"


def side_fill():
    """The meadow beside the game in a window wider than the game: a seamless tile of tufts,
    flowers and pebbles, darker than the game's own grass so the game stands out."""
    S = 256

    def build(d):
        import random
        rnd = random.Random(2024)
        parts = [el("rect", x=0, y=0, width=S, height=S, fill=SIDE_MEADOW)]
        tuft = darken(SIDE_MEADOW, 0.22)
        light = lighten(SIDE_MEADOW, 0.12)
        # soft lighter patches, kept inside the tile so its edges meet
        for cx, cy, rx, ry in ((70, 60, 46, 30), (190, 170, 52, 34), (60, 200, 34, 22)):
            parts.append(el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, fill=light, opacity=0.16))
        for _ in range(22):
            x, y = rnd.uniform(14, S - 14), rnd.uniform(14, S - 14)
            parts.append(board._tuft(x, y, rnd.uniform(1.6, 2.3), tuft))
        for i in range(4):
            fx, fy = rnd.uniform(20, S - 20), rnd.uniform(20, S - 20)
            col = "#f4f1e4" if i % 2 == 0 else "#ffe17a"
            for k in range(5):
                a = math.radians(90 + 72 * k)
                parts.append(el("circle", cx=num(fx + 3.2 * math.cos(a)), cy=num(fy + 3.2 * math.sin(a)), r=2.4,
                                fill=col, opacity=0.85))
            parts.append(el("circle", cx=num(fx), cy=num(fy), r=1.8, fill="#e8923a"))
        for _ in range(4):
            px, py = rnd.uniform(24, S - 24), rnd.uniform(24, S - 24)
            parts.append(el("ellipse", cx=num(px), cy=num(py), rx=5.5, ry=3.8, fill=darken(SIDE_MEADOW, 0.35),
                            opacity=0.5))
            parts.append(el("ellipse", cx=num(px - 1), cy=num(py - 1.2), rx=4.2, ry=2.6, fill="#b9bcb0"))
        return g(*parts)
    return doc(S, S, build)


# ---- all -------------------------------------------------------------------

SLICED = ([f"btn_{n}" for n in BUTTONS] + [f"btn_{n}_pressed" for n in BUTTONS] +
          ["btn_disabled", "panel", "panel_dark", "tab_on", "tab_off", "top_bar", "bottom_bar", "tab_select"])


def atlas_meta():
    """UI/_atlas.json: slice borders [left, bottom, right, top] in native pixels."""
    return {"borders": {n: [BORDER] * 4 for n in SLICED}}


def all_ui(emit):
    emit("white", white())
    emit("diamond", diamond())
    emit("carrot", carrot())
    for name, col in BUTTONS.items():
        emit(f"btn_{name}", button(col))
        emit(f"btn_{name}_pressed", button(col, pressed=True))
    emit("btn_disabled", button("#c8cbcf", disabled=True))
    emit("panel", panel(False))
    emit("panel_dark", panel(True))
    emit("badge", badge())
    emit("video", video())
    emit("lock", lock())
    emit("tab_on", tab(True))
    emit("tab_off", tab(False))
    emit("dot_on", dot(True))
    emit("dot_off", dot(False))
    emit("top_bar", top_bar())
    emit("bottom_bar", bottom_bar())
    emit("tab_select", tab_select())
    for name, fn in ICONS.items():
        emit(name, doc(64, 64, lambda d, fn=fn: fn()))
    for name in OFF_ICONS:
        emit(name + "_off", doc(64, 64, lambda d, fn=ICONS[name]: g(g(fn(), opacity=0.75), _slash())))
    emit("logo", logo())
    emit("side_fill", side_fill())

"""Small SVG building helpers shared by the art generators.

Only features SDL2_image's nanosvg understands are used: plain shapes, paths,
transforms, presentation attributes and gradients in <defs> (with % units).
"""
import math
import os

INK = "#3a2d2a"          # outline colour used by everything
INK_RGB = (58, 45, 42)


def num(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def el(tag, *children, **attrs):
    parts = [tag]
    for k, v in attrs.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        parts.append(f'{k}="{num(v)}"')
    head = " ".join(parts)
    kids = [c for c in children if c]
    if not kids:
        return f"<{head}/>"
    return f"<{head}>" + "".join(kids) + f"</{tag}>"


def g(*children, **attrs):
    kids = [c for c in children if c]
    if not kids:
        return ""
    return el("g", *kids, **attrs)


# ---- colours -------------------------------------------------------------

def rgb(c):
    if isinstance(c, tuple):
        return c
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    r, g_, b = (max(0, min(255, int(round(x)))) for x in rgb(c))
    return f"#{r:02x}{g_:02x}{b:02x}"


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc(tuple(a[i] + (b[i] - a[i]) * t for i in range(3)))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def shade(c, t):
    """Darken towards the outline colour (keeps shadows warm)."""
    return mix(c, (40, 30, 45), t)


def luma(c):
    r, g_, b = rgb(c)
    return (0.299 * r + 0.587 * g_ + 0.114 * b) / 255.0


def parse_rgb_field(s):
    return tuple(int(x) for x in s.split("#"))


# ---- gradients -------------------------------------------------------------

class Defs:
    """Collects gradients for one document; ids are unique per document."""

    def __init__(self, prefix="d"):
        self.items = []
        self.prefix = prefix
        self.cache = {}

    def _stops(self, stops):
        out = []
        for off, col, *op in stops:
            out.append(el("stop", offset=f"{off * 100:.0f}%", stop_color=hexc(col),
                          stop_opacity=op[0] if op else None))
        return out

    def linear(self, stops, x1=0, y1=0, x2=0, y2=100):
        key = ("l", tuple((s[0], hexc(s[1]), *s[2:]) for s in stops), x1, y1, x2, y2)
        if key in self.cache:
            return self.cache[key]
        gid = f"{self.prefix}{len(self.items)}"
        self.items.append(el("linearGradient", *self._stops(stops), id=gid,
                             x1=f"{x1}%", y1=f"{y1}%", x2=f"{x2}%", y2=f"{y2}%"))
        self.cache[key] = f"url(#{gid})"
        return self.cache[key]

    def radial(self, stops, cx=40, cy=35, r=70):
        key = ("r", tuple((s[0], hexc(s[1]), *s[2:]) for s in stops), cx, cy, r)
        if key in self.cache:
            return self.cache[key]
        gid = f"{self.prefix}{len(self.items)}"
        self.items.append(el("radialGradient", *self._stops(stops), id=gid,
                             cx=f"{cx}%", cy=f"{cy}%", r=f"{r}%"))
        self.cache[key] = f"url(#{gid})"
        return self.cache[key]

    def render(self):
        return el("defs", *self.items) if self.items else ""


def document(w, h, body, defs=None):
    inner = (defs.render() if defs else "") + body
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{inner}</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


# ---- shapes ----------------------------------------------------------------

def pts(points):
    return " ".join(f"{num(float(x))},{num(float(y))}" for x, y in points)


def cloud_path(cx, cy, rx, ry, n, bulge=0.62, jitter=None, start=0.0):
    """Closed scalloped outline around an ellipse (wool, dust, bushes)."""
    p = []
    for i in range(n):
        a = start + 2 * math.pi * i / n
        k = 1.0 + (jitter[i % len(jitter)] if jitter else 0.0)
        p.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    d = [f"M {num(p[0][0])} {num(p[0][1])}"]
    for i in range(n):
        x0, y0 = p[i]
        x1, y1 = p[(i + 1) % n]
        r = math.hypot(x1 - x0, y1 - y0) * bulge
        d.append(f"A {num(r)} {num(r)} 0 0 1 {num(x1)} {num(y1)}")
    d.append("Z")
    return " ".join(d)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def round_rect_path(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M {num(x + r)} {num(y)} H {num(x + w - r)} A {num(r)} {num(r)} 0 0 1 {num(x + w)} {num(y + r)} "
            f"V {num(y + h - r)} A {num(r)} {num(r)} 0 0 1 {num(x + w - r)} {num(y + h)} "
            f"H {num(x + r)} A {num(r)} {num(r)} 0 0 1 {num(x)} {num(y + h - r)} "
            f"V {num(y + r)} A {num(r)} {num(r)} 0 0 1 {num(x + r)} {num(y)} Z")


def limb(x1, y1, x2, y2, fill, w, ow=None, outline=INK):
    """A stroked limb with an outline: wide dark line under a narrower coloured one."""
    ow = ow if ow is not None else w + 2.2
    return (el("line", x1=x1, y1=y1, x2=x2, y2=y2, stroke=outline, stroke_width=ow,
               stroke_linecap="round") +
            el("line", x1=x1, y1=y1, x2=x2, y2=y2, stroke=fill, stroke_width=w,
               stroke_linecap="round"))


def stroke_path(d, fill, w, ow=None, outline=INK, cap="round"):
    ow = ow if ow is not None else w + 3
    return (el("path", d=d, fill="none", stroke=outline, stroke_width=ow,
               stroke_linecap=cap, stroke_linejoin="round") +
            el("path", d=d, fill="none", stroke=fill, stroke_width=w,
               stroke_linecap=cap, stroke_linejoin="round"))

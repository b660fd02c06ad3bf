#!/usr/bin/env python3
"""Checks the committed pictures, skin tables and sounds.

Run:  python3 tools/art/check_art.py      (exit code 1 and a list of problems on failure)

Catches what the loader would get wrong silently: SVG features nanosvg ignores,
missing sprites, gradient references that do not resolve, broken skin rows,
sounds in the wrong format.
"""
import json
import os
import re
import sys
import wave
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets", "Corvale")
NS = "{http://www.w3.org/2000/svg}"

ALLOWED = {"svg", "g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "defs",
           "linearGradient", "radialGradient", "stop"}
GRADIENT_COORDS = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"}

SKIN_FIELDS = {"id", "image", "price", "type", "name", "enName", "itemType", "tailColor", "color"}

SOUNDS = ["bg", "button", "add_diamonds", "get_items", "scatter_1", "right", "wrong", "level_win",
          "fail", "stop", "fight2", "bees"]

UI = ["white", "diamond", "carrot", "btn_green", "btn_orange", "btn_blue", "btn_grey",
      "btn_disabled", "panel", "panel_dark", "badge", "video", "lock", "tab_on", "tab_off", "dot_on",
      "dot_off", "top_bar", "logo", "side_fill"] + [f"icon_{n}" for n in (
          "run", "undo", "hint", "retry", "home", "skin", "settings", "sound", "music", "vibration", "back",
          "share", "next", "play", "levels", "challenge", "refresh", "create", "close", "star")]

BOARD = (["fight_%d" % i for i in range(1, 6)] +
         ["element_wood", "element_wood2", "element_wood_ghost", "hammer", "element_hole", "element_hole2",
          "element_bridge_h", "element_bridge_v", "element_raft", "element_grass", "element_grass2",
          "element_grass3", "element_stone", "element_stone2", "guide_dot", "guide_hand", "mark_win",
          "mark_lose", "grid_line", "cell_light", "cell_dark", "state_armor", "state_side_armor", "state_ice1",
          "state_ice2", "state_ice3", "state_armor_open"] +
         [f"element_river_{o}{n}" for o in "hv" for n in range(1, 7)])

# sizes the board code relies on: (w, h) in px at 48 px per cell
FIXED_SIZES = {"element_stone2": (96, 96), "element_grass2": (96, 96), "element_grass3": (144, 144)}
FIXED_SIZES.update({f"element_river_h{n}": (48 * n, 48) for n in range(1, 7)})
FIXED_SIZES.update({f"element_river_v{n}": (48, 48 * n) for n in range(1, 7)})


def check_svg(path, problems):
    name = os.path.relpath(path, ASSETS)
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        problems.append(f"{name}: not XML ({e})")
        return None
    if root.tag != NS + "svg":
        problems.append(f"{name}: root is not <svg>")
        return None
    w, h, vb = root.get("width", ""), root.get("height", ""), root.get("viewBox", "")
    if not (w.isdigit() and h.isdigit()) or vb.split() != ["0", "0", w, h]:
        problems.append(f"{name}: needs integer width/height and viewBox '0 0 w h' (got {w!r} {h!r} {vb!r})")
    ids, refs = set(), set()
    for node in root.iter():
        tag = node.tag.replace(NS, "")
        if tag not in ALLOWED:
            problems.append(f"{name}: <{tag}> is not drawn by the loader")
        if "style" in node.attrib or "class" in node.attrib:
            problems.append(f"{name}: style/class attributes are not read, use presentation attributes")
        if "id" in node.attrib:
            ids.add(node.get("id"))
        if tag in ("linearGradient", "radialGradient"):
            for k in GRADIENT_COORDS & set(node.attrib):
                if not node.get(k).endswith("%") and node.get("gradientUnits") != "userSpaceOnUse":
                    problems.append(f"{name}: gradient {k}={node.get(k)!r} must be a percentage")
        if "url(" in node.get("fill", "") and "fill-opacity" in node.attrib:
            problems.append(f"{name}: fill-opacity is ignored on a gradient fill, use opacity")
        for v in node.attrib.values():
            refs.update(re.findall(r"url\(#([^)]+)\)", v))
            if "nan" in v.lower() or "inf" in v.lower():
                problems.append(f"{name}: bad number in {v!r}")
    for r in refs - ids:
        problems.append(f"{name}: url(#{r}) has no definition")
    return (int(w), int(h)) if w.isdigit() and h.isdigit() else None


def parse_colour(s):
    parts = s.split("#")
    if len(parts) != 3 or not all(p.isdigit() and 0 <= int(p) <= 255 for p in parts):
        raise ValueError(s)


def check_skins(file, prefix, item_type, problems):
    path = os.path.join(ASSETS, "Config", file)
    try:
        rows = json.load(open(path, encoding="utf-8"))
    except (OSError, ValueError) as e:
        problems.append(f"{file}: {e}")
        return []
    if len(rows) < 12:
        problems.append(f"{file}: only {len(rows)} skins")
    for pos, row in enumerate(rows, 1):
        where = f"{file} row {pos}"
        if set(row) != SKIN_FIELDS:
            problems.append(f"{where}: fields {sorted(set(row) ^ SKIN_FIELDS)} differ")
            continue
        if row["id"] != pos:
            problems.append(f"{where}: id {row['id']} is not its position")
        if row["image"] != f"{prefix}{pos}":
            problems.append(f"{where}: image {row['image']!r}")
        if row["itemType"] != item_type or row["type"] not in (1, 2, 3):
            problems.append(f"{where}: itemType/type")
        if not isinstance(row["price"], int) or row["price"] < 0:
            problems.append(f"{where}: price")
        for k in ("color", "tailColor"):
            try:
                parse_colour(row[k])
            except ValueError:
                problems.append(f"{where}: {k} {row[k]!r} is not 'R#G#B'")
    if rows and (rows[0].get("type") != 1 or rows[0].get("price") != 0):
        problems.append(f"{file}: skin 1 must be Normal and free")
    return rows


def main():
    problems = []
    sizes = {}
    for folder in ("SquareUI", "UI", "SkinsUI"):
        d = os.path.join(ASSETS, folder)
        for f in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            if f.endswith(".svg"):
                sizes[f"{folder}/{f[:-4]}"] = check_svg(os.path.join(d, f), problems)

    sheep = check_skins("SkinConfigs.json", "skin_", 2, problems)
    wolves = check_skins("Skin2Configs.json", "wolf_skin_", 3, problems)
    need = [f"UI/{n}" for n in UI] + [f"SquareUI/{n}" for n in BOARD]
    for s in range(1, len(sheep) + 1):
        need += [f"SkinsUI/skin_{s}", f"SquareUI/element_sheepdrop_{s}"]
        need += [f"SquareUI/element_sheep{s}_{i}" for i in range(1, 4)]
        need += [f"SquareUI/element_sheepfall{s}_{i}" for i in range(1, 5)]
    for w in range(1, len(wolves) + 1):
        need += [f"SkinsUI/wolf_skin_{w}", f"SquareUI/element_wolfdrop_{w}"]
        need += [f"SquareUI/element_wolf{w}_{i}" for i in range(1, 6)]
    for n in need:
        if n not in sizes:
            problems.append(f"missing picture {n}.svg")
    for n, wh in FIXED_SIZES.items():
        got = sizes.get(f"SquareUI/{n}")
        if got and got != wh:
            problems.append(f"SquareUI/{n}: {got[0]}x{got[1]}, expected {wh[0]}x{wh[1]}")

    try:
        sq = json.load(open(os.path.join(ASSETS, "SquareUI", "_atlas.json"), encoding="utf-8"))
        if sq.get("pixelsPerUnit") != 160:
            problems.append("SquareUI/_atlas.json: pixelsPerUnit must be 160")
    except (OSError, ValueError) as e:
        problems.append(f"SquareUI/_atlas.json: {e}")

    try:
        meta = json.load(open(os.path.join(ASSETS, "UI", "_atlas.json"), encoding="utf-8"))
        for n, b in meta.get("borders", {}).items():
            wh = sizes.get(f"UI/{n}")
            if not wh:
                problems.append(f"UI/_atlas.json: border for missing sprite {n}")
            elif len(b) != 4 or b[0] + b[2] >= wh[0] or b[1] + b[3] >= wh[1]:
                problems.append(f"UI/_atlas.json: border {b} does not fit {n} {wh[0]}x{wh[1]}")
    except (OSError, ValueError) as e:
        problems.append(f"UI/_atlas.json: {e}")

    total = 0
    for s in SOUNDS:
        path = os.path.join(ASSETS, "Sounds", s + ".wav")
        try:
            with wave.open(path) as w:
                if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, 22050):
                    problems.append(f"Sounds/{s}.wav: not 16-bit mono 22050 Hz")
                if w.getnframes() == 0:
                    problems.append(f"Sounds/{s}.wav: empty")
            total += os.path.getsize(path)
        except (OSError, wave.Error) as e:
            problems.append(f"Sounds/{s}.wav: {e}")
    if total > 2 * 1024 * 1024:
        problems.append(f"sounds total {total} bytes, over 2 MiB")

    for p in problems:
        print(p)
    print(f"{len(sizes)} pictures, {len(SOUNDS)} sounds checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

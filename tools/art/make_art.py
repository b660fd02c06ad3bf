#!/usr/bin/env python3
"""Writes every picture of the game and the two skin tables.

Run from anywhere:  python3 tools/art/make_art.py
Output goes to assets/Corvale/{SquareUI,UI,SkinsUI}, UI/_atlas.json (slice borders),
assets/Corvale/Config/Skin*Configs.json and the desktop icon packaging/corvale.svg.
Files are only rewritten when their content changes; output is deterministic.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board  # noqa: E402
import creatures as cr  # noqa: E402
import skins  # noqa: E402
import ui  # noqa: E402
from svgkit import Defs, document, g, write  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets", "Corvale")


def out(folder, name, text, made):
    write(os.path.join(ASSETS, folder, name + ".svg"), text)
    made.append(f"{folder}/{name}")


def board_art(made):
    sq = "SquareUI"
    for row in skins.SHEEP:
        s, skin = row[0], skins.sheep_skin(row)
        for i, svg in enumerate(board.sheep_frames(skin), 1):
            out(sq, f"element_sheep{s}_{i}", svg, made)
        for i, svg in enumerate(board.sheep_fall_frames(skin), 1):
            out(sq, f"element_sheepfall{s}_{i}", svg, made)
        out(sq, f"element_sheepdrop_{s}", board.sheep_drop(skin), made)
    for row in skins.WOLVES:
        w, skin = row[0], skins.wolf_skin(row)
        for i, svg in enumerate(board.wolf_frames(skin), 1):
            out(sq, f"element_wolf{w}_{i}", svg, made)
        out(sq, f"element_wolfdrop_{w}", board.wolf_drop(skin), made)
    for i, svg in enumerate(board.fight_frames(), 1):
        out(sq, f"fight_{i}", svg, made)
    out(sq, "element_wood", board.wood_standing(), made)
    out(sq, "element_wood2", board.wood_hammered(), made)
    out(sq, "element_wood_ghost", board.wood_ghost(), made)
    out(sq, "hammer", board.hammer(), made)
    out(sq, "element_hole", board.hole_empty(), made)
    out(sq, "element_hole2", board.hole_filled(), made)
    for n in range(1, 7):
        out(sq, f"element_river_h{n}", board.river(n, False), made)
        out(sq, f"element_river_v{n}", board.river(n, True), made)
    out(sq, "element_bridge_h", board.bridge(False), made)
    out(sq, "element_bridge_v", board.bridge(True), made)
    out(sq, "element_raft", board.raft(), made)
    out(sq, "element_grass", board.grass(1), made)
    out(sq, "element_grass2", board.grass(2), made)
    out(sq, "element_grass3", board.grass(3), made)
    out(sq, "element_stone", board.stone1(), made)
    out(sq, "element_stone2", board.stone2(), made)
    out(sq, "guide_dot", board.guide_dot(), made)
    out(sq, "guide_hand", board.guide_hand(), made)
    out(sq, "mark_win", board.mark_win(), made)
    out(sq, "mark_lose", board.mark_lose(), made)
    out(sq, "grid_line", board.grid_line(), made)
    out(sq, "cell_light", board.cell(True), made)
    out(sq, "cell_dark", board.cell(False), made)
    out(sq, "state_armor", board.state_armor(), made)
    out(sq, "state_side_armor", board.state_side_armor(), made)
    for n in (1, 2, 3):
        out(sq, f"state_ice{n}", board.state_ice(n), made)
    out(sq, "state_armor_open", board.state_armor_open(), made)


PORTRAIT = 160


def portrait(draw):
    d = Defs()
    k = PORTRAIT / 52.0
    body = g(draw(d), transform=f"translate({(PORTRAIT - 48 * k) / 2:.2f} {(PORTRAIT - 48 * k) / 2 - 2:.2f}) "
                                f"scale({k:.4f})")
    return document(PORTRAIT, PORTRAIT, body, d)


def skin_art(made):
    for row in skins.SHEEP:
        skin = skins.sheep_skin(row)
        out("SkinsUI", f"skin_{row[0]}", portrait(lambda d: cr.sheep(d, skin, legs=(1.2, -1.2, -1.2, 1.2))),
            made)
    for row in skins.WOLVES:
        skin = skins.wolf_skin(row)
        out("SkinsUI", f"wolf_skin_{row[0]}", portrait(lambda d: cr.wolf(d, skin, phase=0.0, walk=False)),
            made)


def write_json(path, data):
    text = json.dumps(data, ensure_ascii=False, indent=2) + "\n"
    old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def skin_tables():
    cfg = os.path.join(ASSETS, "Config")
    os.makedirs(cfg, exist_ok=True)
    for name, table in (("SkinConfigs.json", skins.sheep_table()), ("Skin2Configs.json", skins.wolf_table())):
        write_json(os.path.join(cfg, name), table)


def main():
    made = []
    board_art(made)
    skin_art(made)
    ui.all_ui(lambda name, svg: out("UI", name, svg, made))
    write_json(os.path.join(ASSETS, "UI", "_atlas.json"), ui.atlas_meta())
    skin_tables()
    # The desktop icon; the packaging makes its PNG sizes from it.
    write(os.path.join(ROOT, "packaging", "corvale.svg"), ui.app_icon())
    print(f"{len(made)} pictures, 2 skin tables, the desktop icon")


if __name__ == "__main__":
    main()

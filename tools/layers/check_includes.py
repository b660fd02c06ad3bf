#!/usr/bin/env python3
"""Fails on an #include that runs up the layers.

The layers and what each may include are the table at the top of src/README.md. A file of a layer
may include its own folder and the entries of its row: a folder ("flow") or one header
("config/LevelConfig.h"). A header allowed one by one must itself include only what that row
allows. The rules include only standard headers besides.

usage: check_includes.py REPO_ROOT
"""
import pathlib
import re
import sys

ROW = re.compile(r"^\| `([a-z]+)/` \| ([^|]*) \|")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
STANDARD = re.compile(r"^[a-z_0-9]+$")


def read_layers(readme):
    layers = {}
    for line in readme.read_text(encoding="utf-8").splitlines():
        m = ROW.match(line)
        if m:
            entries = [e.strip() for e in m.group(2).replace("—", "").split(",") if e.strip()]
            layers[m.group(1)] = entries
    return layers


def allowed(include, layer, entries, folders):
    top = include.split("/", 1)[0]
    if "/" not in include:
        return True  # the including file's own folder
    if top not in folders:
        return True  # not a layer of the game (a library's or the server's own header)
    return top == layer or top in entries or include in entries


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    layers = read_layers(root / "src" / "README.md")
    if not layers:
        print("src/README.md: no layer table found")
        return 1
    folders = set(layers)
    problems = []
    for layer, entries in layers.items():
        base = root / layer if layer == "server" else root / "src" / layer
        files = sorted(p for p in base.glob("*") if p.suffix in (".h", ".cpp"))
        # Headers allowed one by one answer to the row that allows them.
        files += [(root / "src" / e) for e in entries if e.endswith(".h")]
        if not files:
            problems.append(f"{base}: the layer {layer} has no sources")
        for path in files:
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                where = f"{path.relative_to(root)}:{number}"
                if kind == '"' and not allowed(name, layer, entries, folders):
                    problems.append(f'{where}: the {layer} layer may not include "{name}"')
                if layer == "rules" and kind == "<" and not STANDARD.match(name):
                    problems.append(f"{where}: the rules include only standard headers, not <{name}>")
                if layer == "rules" and kind == '"' and not (name.startswith("rules/") or name in entries):
                    problems.append(f'{where}: the rules may not include "{name}"')
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"every include keeps to the layers of src/README.md ({', '.join(layers)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

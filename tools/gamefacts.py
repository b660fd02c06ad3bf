"""Facts of the game the tools share, read from where the game keeps them: the board size and the
element kinds from the C++ headers of src/config, the element ids from the element table."""
import json
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONFIG = os.path.join(ROOT, "assets", "Corvale", "Config")
_HEADERS = os.path.join(ROOT, "src", "config")


def _header(name):
    with open(os.path.join(_HEADERS, name)) as f:
        return f.read()


def _board_size():
    m = re.search(r"constexpr\s+int\s+kMaxBoardSize\s*=\s*(\d+)\s*;", _header("BoardGeometry.h"))
    if not m:
        raise RuntimeError("kMaxBoardSize not found in src/config/BoardGeometry.h")
    return int(m.group(1))


def _element_kinds():
    m = re.search(r"enum\s+class\s+WormType\s*:\s*int\s*\{([^}]*)\}", _header("ConfigTypes.h"))
    if not m:
        raise RuntimeError("enum WormType not found in src/config/ConfigTypes.h")
    kinds = {}
    for name, value in re.findall(r"(\w+)\s*=\s*(\d+)", m.group(1)):
        kinds[name] = int(value)
    return kinds


# Cells each way of the board every level is laid out on.
BOARD_SIZE = _board_size()
# The element kinds by name ("Sheep", "Wolf", ...), as the element table's "type" numbers them.
KINDS = _element_kinds()


def element_table(path=None):
    """The element table's rows (WormConfigs.json)."""
    with open(path or os.path.join(CONFIG, "WormConfigs.json")) as f:
        return json.load(f)


def element_id(image, kind, table=None):
    """Id of the element drawn as `image`, which must be of `kind` (a name of KINDS)."""
    rows = [r for r in (table if table is not None else element_table()) if r.get("image") == image]
    if len(rows) != 1:
        raise RuntimeError("the element table has %d elements drawn as %s" % (len(rows), image))
    if rows[0].get("type") != KINDS[kind]:
        raise RuntimeError("element %s of the table is not a %s" % (image, kind))
    return rows[0]["id"]

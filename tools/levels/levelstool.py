"""The game's levels tool (corvale-game --levels check/solve/show), where the rules of a run live,
called on drafted levels. The game binary is $CORVALE_GAME or build/corvale-game (./corvale build).
"""
import json
import os
import re
import subprocess
import tempfile

from board import record

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.environ.get("CORVALE_GAME") or os.path.join(HERE, "..", "..", "build", "corvale-game")

# Solver threads: the machine is shared.
THREADS = os.environ.get("CORVALE_SOLVER_THREADS", "6")

CELL = re.compile(r"\((-?\d+), (-?\d+)\)")
SOLVED = re.compile(r"level (-?\d+): minimum (\d+) \((?:points \d+|no points)\)(?: at ([^;]*))?; (\d+) nodes")
NO_WIN = re.compile(r"level (-?\d+): no win with up to (\d+) stakes .*; (\d+) nodes")
UNPROVEN = re.compile(r"level (-?\d+): minimum not proven: .*stopped after (\d+) nodes")
FAILED = re.compile(r"level (-?\d+) FAILED: (.*)$")
CHECKED = re.compile(r"level (-?\d+) (ok|FAILED: (.*))$")
MINIMAL = re.compile(r"level (-?\d+) (points minimal|points not minimal|minimality unknown)(.*)$")


class ToolError(Exception):
    pass


def _run(command, levels, *flags):
    """Writes the levels to a scratch table and runs one levels command on it; its output lines."""
    if not os.access(GAME, os.X_OK):
        raise ToolError("%s is missing: build the game first (./corvale build)" % GAME)
    with tempfile.TemporaryDirectory(prefix="corvale-levels-") as scratch:
        table = os.path.join(scratch, "levels.json")
        with open(table, "w") as f:
            json.dump([record(lv) for lv in levels], f)
        args = [GAME, "--data-dir", os.path.join(scratch, "data"), "--levels", command, *flags, table]
        done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode == 2:
        raise ToolError("%s: %s" % (" ".join(args[3:5]), done.stderr.strip()))
    return done.stdout.splitlines()


def solve(levels, max_nodes=None):
    """The fewest stakes that win each level: {id: {"minimum": k or None, "cells": [(x, y)],
    "proven": bool, "nodes": n, "line": the tool's line}}."""
    flags = ["--threads", THREADS] + (["--max-nodes", str(max_nodes)] if max_nodes else [])
    out = {}
    for line in _run("solve", levels, *flags):
        m = SOLVED.match(line)
        if m:
            cells = [(int(x), int(y)) for x, y in CELL.findall(m.group(3) or "")]
            out[int(m.group(1))] = dict(minimum=int(m.group(2)), cells=cells, proven=True, nodes=int(m.group(4)), line=line)
            continue
        m = NO_WIN.match(line) or UNPROVEN.match(line)
        if m:
            out[int(m.group(1))] = dict(minimum=None, cells=[], proven=m.re is NO_WIN, nodes=int(m.groups()[-1]), line=line)
            continue
        m = FAILED.match(line)
        if m:
            out[int(m.group(1))] = dict(minimum=None, cells=[], proven=False, nodes=0, line=line)
    return out


def check(levels):
    """The game's check of each level (wins with its points, loses without, sound data):
    {id: (problems, notes)}; whether the points are minimal is a note."""
    out = {}
    for line in _run("check", levels):
        m = CHECKED.match(line)
        if m:
            out[int(m.group(1))] = ([m.group(3)] if m.group(3) else [], [])
            continue
        m = MINIMAL.match(line)
        if m and int(m.group(1)) in out and m.group(2) != "points minimal":
            out[int(m.group(1))][1].append(m.group(2) + m.group(3))
    return out


def show(level, solution=False):
    """The level as text, with its points (or the smallest solution) marked and how the run ends."""
    return "\n".join(_run("show", [level], *(["--solve"] if solution else [])))

#!/usr/bin/env python3
"""Prints the accessible tree of every application on the session's AT-SPI bus.

One line per object: depth, role name, name and states (checked, selected, disabled,
focused), tab-separated; an application starts at depth 0. Only the standard library and
gdbus are used. With --press ROLE NAME, does the first action of the first object with that
role and name instead (exit status 1 when there is none).
"""

import ast
import re
import subprocess
import sys

ATSPI_STATE = {"checked": 4, "enabled": 8, "focused": 12, "selected": 23}
MAX_NODES = 5000  # a broken tree cannot make the walk endless


def gdbus(address, dest, path, method, *args, reply=True):
    command = ["gdbus", "call", "--dest", dest, "--object-path", path, "--method", method, *args]
    command[2:2] = ["--address", address] if address else ["--session"]
    out = subprocess.run(command, capture_output=True, text=True, timeout=20)
    if out.returncode != 0:
        raise RuntimeError(out.stderr.strip() or "gdbus failed")
    return parse(out.stdout) if reply else None


def parse(text):
    """A GVariant text as Python values: type prefixes and variant brackets dropped."""
    text = re.sub(r"\b(?:uint32|int32|uint64|int64|uint16|int16|byte|objectpath|signature)\s+", "", text)
    text = re.sub(r"@[a-z()]+\s+", "", text)
    text = re.sub(r"(^|[(\[, ])<", r"\1", text)
    text = re.sub(r">(?=[,)\]])", "", text)
    return ast.literal_eval(text.strip())


class Tree:
    def __init__(self, address):
        self.address = address
        self.nodes = 0

    def call(self, node, method, *args):
        return gdbus(self.address, node[0], node[1], "org.a11y.atspi.Accessible." + method, *args)[0]

    def name(self, node):
        return gdbus(self.address, node[0], node[1], "org.freedesktop.DBus.Properties.Get",
                     "org.a11y.atspi.Accessible", "Name")[0]

    def states(self, node):
        low, high = self.call(node, "GetState")
        bits = low | (high << 32)
        shown = [s for s in ("checked", "selected", "focused") if bits & (1 << ATSPI_STATE[s])]
        if not bits & (1 << ATSPI_STATE["enabled"]):
            shown.append("disabled")
        return shown

    def walk(self, node, depth=0):
        self.nodes += 1
        if self.nodes > MAX_NODES:
            return
        yield depth, node, self.call(node, "GetRoleName"), self.name(node)
        for child in self.call(node, "GetChildren"):
            yield from self.walk(tuple(child), depth + 1)


def clean(text):
    return " ".join(str(text).split())


def main():
    address = gdbus(None, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")[0]
    tree = Tree(address)
    root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    press = sys.argv[1:4] if len(sys.argv) >= 4 and sys.argv[1] == "--press" else None
    for app in tree.call(root, "GetChildren"):
        for depth, node, role, name in tree.walk(tuple(app)):
            if press:
                if role == press[1] and name == press[2]:
                    gdbus(address, node[0], node[1], "org.a11y.atspi.Action.DoAction", "0", reply=False)
                    return 0
                continue
            print(f"{depth}\t{role}\t{clean(name)}\t{','.join(tree.states(node))}")
    if press:
        print(f"atspi_tree: no {press[1]} named {press[2]!r}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, subprocess.TimeoutExpired, ValueError, SyntaxError) as error:
        print(f"atspi_tree: {error}", file=sys.stderr)
        sys.exit(2)

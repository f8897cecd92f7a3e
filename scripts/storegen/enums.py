"""The store's enumerations as game/core/Enums.h declares them, so the generator names a
kind as the code does (Type.desk) and writes the number the game reads and saves (2)."""

import os
import re
from types import SimpleNamespace

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game", "core", "Enums.h")


def parse(text):
    """{enum name: namespace of its values} for every `enum class` in `text`."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    found = {}
    for m in re.finditer(r"\benum\s+class\s+(\w+)\s*(?::\s*[\w:]+\s*)?\{([^}]*)\}", text):
        name, values, nxt = m.group(1), {}, 0
        for item in m.group(2).split(","):
            item = item.strip()
            if not item:
                continue
            key, eq, value = (x.strip() for x in item.partition("="))
            if eq:
                nxt = int(value, 0)
            values[key] = nxt
            nxt += 1
        if name in found:
            raise ValueError(f"{name} is declared twice")
        found[name] = SimpleNamespace(**values)
    return found


with open(HEADER) as _f:
    _ENUMS = parse(_f.read())

Type = _ENUMS["Type"]  # what an InteractableObjects is: box, Shelf, desk, board, door, ShelfSpawner, ...
RackType = _ENUMS["RackType"]  # a shelf unit's kind: indexes the controller's shelf templates, and is saved
ProductType = _ENUMS["ProductType"]

"""Shared readers for the label style tests: the shipped table (through dbfread, another
program's reader), the style source's blocks, and the lengths of the definition format."""
import re

import dbfread

MM_PER = {"mm": 1.0, "in": 25.4, "pt": 25.4 / 72}

# Page keywords of the definition format, width x height in mm (portrait).
PAGES = {
    "letter": (215.9, 279.4),
    "legal": (215.9, 355.6),
    "a4": (210.0, 297.0),
    "a5": (148.0, 210.0),
    "envelope-10": (104.775, 241.3),
    "envelope-dl": (110.0, 220.0),
    "envelope-c5": (162.0, 229.0),
}


def length_mm(text):
    """A length of the definition format ("2.625in", "63.5mm", "12pt") in mm."""
    m = re.fullmatch(r"(\d+(?:\.\d*)?|\.\d+)(mm|in|pt)", text)
    if not m:
        raise ValueError("not a length: %r" % text)
    return float(m.group(1)) * MM_PER[m.group(2)]


def lengths_mm(text, count):
    words = text.split()
    if len(words) != count:
        raise ValueError("expected %d lengths: %r" % (count, text))
    return [length_mm(w) for w in words]


def read_table(path):
    """The rows of the label style table, memo texts as raw bytes decoded as ASCII."""
    table = dbfread.DBF(path, encoding="ascii", char_decode_errors="strict", raw=False)
    return table, list(table)


def source_blocks(path):
    """The style source's blocks: list of dicts key -> list of values (continuations joined)."""
    blocks = []
    key = None
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line[0] in " \t":
                block[key][-1] += " " + line.strip()
                continue
            key, _, value = line.partition("=")
            key, value = key.strip(), value.strip()
            if key == "style":
                block = {}
                blocks.append(block)
            block.setdefault(key, []).append(value)
    return blocks

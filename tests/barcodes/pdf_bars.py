"""Reads the filled rectangles back out of a PDF's drawing operators (q, Q, cm, re), in points
from each page's top-left corner, and reads four-state bars from them."""
import re
import zlib

NUMBER = rb"[-+]?(?:\d+\.?\d*|\.\d+)"
TOKEN = re.compile(rb"(" + NUMBER + rb")|([A-Za-z*'\"]+)|(/[^\s/\[\]()<>]+)|(\S)")


def multiply(a, b):
    """The matrix a then b (PDF order: a row vector times a, then b)."""
    return (a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5])


def page_streams(path):
    data = open(path, "rb").read()
    heights = [float(m.group(2)) for m in re.finditer(
        rb"/MediaBox\s*\[\s*0 0 (" + NUMBER + rb") (" + NUMBER + rb")\s*\]", data)]
    streams = []
    for m in re.finditer(rb"stream\r?\n(.*?)endstream", data, re.S):
        try:
            text = zlib.decompress(m.group(1))
        except zlib.error:
            continue
        if b" re" in text or b"BT" in text:
            streams.append(text)
    return streams, heights


def rectangles(path):
    """[(page, x, y, width, height)] of every rectangle drawn, top-left origin, y down."""
    streams, heights = page_streams(path)
    out = []
    for page, text in enumerate(streams, 1):
        height = heights[min(page - 1, len(heights) - 1)] if heights else 792
        ctm, stack, operands = (1, 0, 0, 1, 0, 0), [], []
        for number, word, _, _ in TOKEN.findall(text):
            if number:
                operands.append(float(number))
                continue
            if word == b"q":
                stack.append(ctm)
            elif word == b"Q":
                ctm = stack.pop()
            elif word == b"cm" and len(operands) >= 6:
                ctm = multiply(tuple(operands[-6:]), ctm)
            elif word == b"re" and len(operands) >= 4:
                x, y, w, h = operands[-4:]
                corners = [(x, y), (x + w, y + h)]
                pts = [(ctm[0] * px + ctm[2] * py + ctm[4], ctm[1] * px + ctm[3] * py + ctm[5])
                       for px, py in corners]
                xs, ys = [p[0] for p in pts], [height - p[1] for p in pts]
                out.append((page, min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)))
            operands = []
    return out


def four_state(bars, eps=0.05):
    """Letters F (full), A (ascender), D (descender), T (tracker) of bars in one symbol."""
    bars = sorted(bars, key=lambda b: b[1])
    top = min(b[2] for b in bars)
    bottom = max(b[2] + b[4] for b in bars)
    letters = ""
    for _, x, y, w, h in bars:
        up, down = abs(y - top) < eps, abs(y + h - bottom) < eps
        letters += "F" if up and down else "A" if up else "D" if down else "T"
    return letters

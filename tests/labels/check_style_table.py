"""The shipped label style table read by python3-dbfread: every row readable, the memo texts
whole, and each definition valid in the agreed report definition format with the placeholders
the print dialog fills in. Usage: check_style_table.py lbl_us.def label_styles.txt"""
import re
import sys

from style_table import PAGES, length_mm, lengths_mm, read_table, source_blocks

DATA = '"c:\\\\zud\\\\ABXLBL.PRO"'
BITMAP = '"C:\\\\ZUD\\\\ZUD.BMP"'
KEYS = {
    "name", "kind", "page", "orientation", "data", "lines", "font", "align", "valign", "upper",
    "label.size", "label.origin", "label.pitch", "label.grid", "label.radius", "label.padding",
    "label.order", "text.box", "text.shrink", "barcode", "barcode.data", "barcode.at", "barcode.height", "bitmap", "bitmap.box", "return.box", "return.font",
    "list.title", "list.margins", "list.row", "list.column", "list.rule", "list.page-numbers",
} | {"return.%d" % n for n in range(1, 10)}
STRING_KEYS = {"name", "data", "bitmap", "list.title"} | {"return.%d" % n for n in range(1, 10)}
CHOICES = {
    "kind": {"labels", "list"}, "orientation": {"portrait", "landscape"},
    "align": {"left", "center"}, "valign": {"top", "middle"}, "upper": {"yes", "no"},
    "label.order": {"across", "down"}, "text.shrink": {"yes", "no"},
    "barcode": {"imb", "rm4scc", "kix", "auspost", "code128", "qr", "postal"}, "list.rule": {"yes", "no"},
    "list.page-numbers": {"yes", "no"},
}
LENGTHS = {"label.size": 2, "label.origin": 2, "label.pitch": 2, "label.padding": 2,
           "label.radius": 1, "barcode.at": 2, "barcode.height": 1, "text.box": 4, "bitmap.box": 4, "return.box": 4,
           "list.margins": 4, "list.row": 1}
SLACK = 0.05  # mm: rounding of the written figures

failures = []


def fail(style, what):
    failures.append("%s: %s" % (style, what))


def string_value(raw):
    """A quoted string of the format: runs to the last quote; \\\\ is one backslash."""
    if not raw.startswith('"') or raw.rfind('"') == 0:
        raise ValueError("not a string: %r" % raw)
    return raw[1:raw.rfind('"')].replace("\\\\", "\\")


def font_ok(raw):
    return re.fullmatch(r'"[^"]+" \d+(\.\d+)?( bold)?', raw) is not None


def parse_definition(style, text):
    """key -> list of raw values; None when the text is not a definition."""
    lines = [l for l in text.split("\n")]
    content = [l for l in lines if l.strip()]
    if not content or content[0].strip() != "ROSTELLE-REPORT 1":
        fail(style, "no magic line")
        return None
    keys = {}
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.strip().startswith("#") or line.strip() == content[0].strip():
            continue
        key, equals, value = line.partition("=")
        key, value = key.strip().lower(), value.strip()
        if not equals:
            fail(style, "line %d is not key = value: %r" % (number, line))
        elif key not in KEYS:
            fail(style, "line %d: unknown key %r" % (number, key))
        elif key in keys and key != "list.column":
            fail(style, "line %d: %r given twice" % (number, key))
        else:
            keys.setdefault(key, []).append(value)
    return keys


def check_values(style, keys):
    for key, values in keys.items():
        for value in values:
            try:
                if key in STRING_KEYS:
                    string_value(value)
                elif key in CHOICES and value not in CHOICES[key]:
                    fail(style, "%s = %s is not one of %s" % (key, value, sorted(CHOICES[key])))
                elif key in LENGTHS:
                    lengths_mm(value, LENGTHS[key])
                elif key in ("font", "return.font") and not font_ok(value):
                    fail(style, "bad %s: %s" % (key, value))
            except ValueError as e:
                fail(style, "%s: %s" % (key, e))


def page_mm(keys):
    page = keys.get("page", ["letter"])[0]
    size = PAGES[page] if page in PAGES else tuple(lengths_mm(page, 2))
    if keys.get("orientation", ["portrait"])[0] == "landscape":
        size = (size[1], size[0])
    return size


def inside(style, what, box, width, height):
    x, y, w, h = box
    if x < -SLACK or y < -SLACK or x + w > width + SLACK or y + h > height + SLACK:
        fail(style, "%s %s is not inside %.2f x %.2f mm" % (what, box, width, height))


def check_labels(style, row, keys, page):
    for key in ("label.size", "label.origin"):
        if key not in keys:
            fail(style, "no " + key)
            return
    width, height = lengths_mm(keys["label.size"][0], 2)
    x0, y0 = lengths_mm(keys["label.origin"][0], 2)
    dx, dy = lengths_mm(keys["label.pitch"][0], 2) if "label.pitch" in keys else (width, height)
    across, down = (int(n) for n in keys.get("label.grid", ["1 1"])[0].split())
    if (across, down) != (row["ACROSS"], row["DOWN"]):
        fail(style, "grid %d x %d but ACROSS/DOWN %s x %s" % (across, down, row["ACROSS"],
                                                            row["DOWN"]))
    if dx < width - SLACK or dy < height - SLACK:
        fail(style, "labels overlap: pitch %.2f x %.2f, size %.2f x %.2f" % (dx, dy, width, height))
    right, bottom = x0 + (across - 1) * dx + width, y0 + (down - 1) * dy + height
    if right > page[0] + SLACK or bottom > page[1] + SLACK:
        fail(style, "the sheet ends at %.2f x %.2f mm, the page is %.2f x %.2f" % (
            right, bottom, page[0], page[1]))
    for key in ("text.box", "bitmap.box", "return.box"):
        if key in keys:
            inside(style, key, lengths_mm(keys[key][0], 4), width, height)
    if "barcode" in keys:
        check_barcode(style, keys, width, height)


# The largest postal symbol: Intelligent Mail's 65 bars 1/22 in apart (74.5 mm), and the tallest
# standard height (RM4SCC and KIX, 5 mm).
POSTAL_WIDTH, POSTAL_HEIGHT = 129 * 25.4 / 44, 5.0


def check_barcode(style, keys, width, height):
    if "barcode.at" not in keys:
        fail(style, "a barcode without barcode.at")
        return
    x, y = lengths_mm(keys["barcode.at"][0], 2)
    tall = length_mm(keys["barcode.height"][0]) if "barcode.height" in keys else POSTAL_HEIGHT
    if keys["barcode"] == ["postal"] and (x + POSTAL_WIDTH > width + SLACK or
                                          y + tall > height + SLACK):
        fail(style, "a postal barcode at %.1f x %.1f mm does not fit the label" % (x, y))
    if "text.box" in keys:
        box = lengths_mm(keys["text.box"][0], 4)
        if box[1] + box[3] > y + SLACK:
            fail(style, "the address box reaches down to the barcode")
        # Every line of the address fits its box (a line takes about 1.2 times the font size).
        size = float(keys.get("font", ['"Helvetica" 10'])[0].split('"')[2].split()[0])
        lines = int(keys.get("lines", ["1"])[0])
        if lines * size * 1.2 * 25.4 / 72 > box[3] + SLACK:
            fail(style, "%d lines of %g pt do not fit the address box above the barcode" % (
                lines, size))


def check_list(style, row, keys, page):
    columns = keys.get("list.column", [])
    if not columns:
        fail(style, "a list without list.column")
    total = 0.0
    for value in columns:
        rest = value[value.rfind('"') + 1:].split()
        if len(rest) != 2 or not rest[1].isdigit() or not 1 <= int(rest[1]) <= row["LINES"]:
            fail(style, "bad list.column %s" % value)
            continue
        total += length_mm(rest[0])
    top, right, bottom, left = lengths_mm(keys.get("list.margins", ["15mm 15mm 15mm 15mm"])[0], 4)
    if total > page[0] - left - right + SLACK:
        fail(style, "columns %.1f mm wider than the page between its margins" % total)


def check_row(row, block):
    style = row["LBLNAME"]
    text = row["DEF"]
    if not isinstance(text, str) or not text.endswith("\n") or "\x1a" in text:
        fail(style, "memo text not whole: %r" % (text[-20:] if isinstance(text, str) else text))
        return
    keys = parse_definition(style, text)
    if keys is None:
        return
    check_values(style, keys)
    if string_value(keys.get("name", ['""'])[0]) != style:
        fail(style, "name in the definition is %s" % keys.get("name"))
    if keys.get("data") != [DATA]:
        fail(style, "data is %s, not the data placeholder" % keys.get("data"))
    lines = keys.get("lines", ["0"])[0]
    if not lines.isdigit() or not 1 <= int(lines) <= 12 or int(lines) != row["LINES"]:
        fail(style, "lines %s, LINES %s (must agree, 1..12)" % (lines, row["LINES"]))
    if row["USEBITMAP"] != ("bitmap" in keys) or (keys.get("bitmap", [BITMAP]) != [BITMAP]):
        fail(style, "USEBITMAP %s but bitmap %s" % (row["USEBITMAP"], keys.get("bitmap")))
    if row["USEBITMAP"] != ("bitmap.box" in keys):
        fail(style, "bitmap.box without the bitmap, or the bitmap without its box")
    returns = [keys.get("return.%d" % n) for n in range(1, 10)]
    if row["RETURNADD"]:
        for n, value in enumerate(returns, 1):
            if value != ['"VELR Return Address %d"' % n]:
                fail(style, "return.%d is %s" % (n, value))
        if "return.box" not in keys:
            fail(style, "return address without return.box")
    elif any(returns) or "return.box" in keys:
        fail(style, "return address parts while RETURNADD is false")
    page = page_mm(keys)
    if keys.get("kind", ["labels"])[0] == "list":
        check_list(style, row, keys, page)
    else:
        check_labels(style, row, keys, page)
    # The memo holds every definition line of the source block as written.
    for key, values in block.items():
        if key in ("style", "product", "glabels", "source", "used", "bitmap", "return", "shown",
                   "glabels-differs", "maker"):
            continue
        for value in values:
            if "%s = %s\n" % (key, value) not in text:
                fail(style, "source line %r not in the memo" % ("%s = %s" % (key, value)))


def main(table_path, source_path):
    table, rows = read_table(table_path)
    fields = [(f.name, f.type) for f in table.fields]
    expected = [("LBLNAME", "C"), ("DEF", "M"), ("USEBITMAP", "L"), ("RETURNADD", "L"),
                ("PAGETYPE", "C"), ("ORIENT", "C"), ("ACROSS", "N"), ("DOWN", "N"),
                ("LINES", "N")]
    if fields != expected:
        fail("table", "fields %s" % fields)
    blocks = source_blocks(source_path)
    names = [b["style"][0] for b in blocks]
    if [r["LBLNAME"] for r in rows] != names:
        fail("table", "rows %s are not the source's styles in order %s" % (
            [r["LBLNAME"] for r in rows], names))
    for row, block in zip(rows, blocks):
        if row["ORIENT"] not in ("P", "L") or not row["PAGETYPE"]:
            fail(row["LBLNAME"], "PAGETYPE %r ORIENT %r" % (row["PAGETYPE"], row["ORIENT"]))
        check_row(row, block)
    for f in failures:
        print(f)
    print("%d styles, %d faults" % (len(rows), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

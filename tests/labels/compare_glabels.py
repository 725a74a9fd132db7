"""Every shipped style that names a product sheet, compared with that sheet's template in
Debian's glabels-data (an independent description of the same sheets): page size, label size,
corner radius where the style gives one, origin, pitch and the count across and down, to 0.1 mm.
A style marked "glabels = absent" must really have no template. Differences that the style
source explains ("glabels-differs = ATTRIBUTE, ...: why") must still be there, so that a change on
either side is seen. A style that differs from glabels by more than 0.5 mm names the maker's own
figures ("maker = size WxH top T side S pitch XxY: where"), and its geometry must match them to
their rounding; where none could be found ("maker = none found: why") its geometry must match the
LibreOffice label database's figures that its [LO] source line quotes.
Usage: compare_glabels.py lbl_us.def label_styles.txt"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

from style_table import PAGES, length_mm, lengths_mm, read_table, source_blocks

SKIPPED = 77  # the exit status that reports the check as skipped
TEMPLATE_DIRS = ["/usr/share/libglabels-3.0/templates", "/usr/share/glabels-3.0/templates"]
TOLERANCE = 0.1  # mm
PT_PER_MM = 72 / 25.4


def glabels_length(text):
    """A glabels distance: a number with pt, in, mm, cm or pc, or a bare number of points."""
    m = re.fullmatch(r"\s*([-+]?\d*\.?\d+)\s*(pt|in|mm|cm|pc)?\s*", text)
    if not m:
        raise ValueError("glabels length %r" % text)
    factor = {None: 1 / PT_PER_MM, "pt": 1 / PT_PER_MM, "in": 25.4, "mm": 1.0, "cm": 10.0,
              "pc": 12 / PT_PER_MM}[m.group(2)]
    return float(m.group(1)) * factor


def load_templates():
    files = []
    for d in TEMPLATE_DIRS:
        files += sorted(glob.glob(os.path.join(d, "*.xml")))
    if not files:
        print("glabels-data is not installed (no templates in %s)" % TEMPLATE_DIRS)
        sys.exit(SKIPPED)
    papers, templates = {}, {}
    for f in files:
        root = ET.parse(f).getroot()
        for p in root.iter("Paper-size"):
            papers[p.get("id")] = (glabels_length(p.get("width")), glabels_length(p.get("height")))
        for t in root.iter("Template"):
            templates.setdefault((t.get("brand").lower(), t.get("part").lower()), t)
    return papers, templates


def resolve(templates, brand, part):
    seen = set()
    key = (brand.lower(), part.lower())
    while key in templates and templates[key].get("equiv") and key not in seen:
        seen.add(key)
        key = (key[0], templates[key].get("equiv").lower())
    return templates.get(key)


def template_geometry(papers, template):
    size = template.get("size")
    if size in papers:
        page = papers[size]
    else:
        page = (glabels_length(template.get("width")), glabels_length(template.get("height")))
    label = next(e for e in template if e.tag.startswith("Label-"))
    geometry = {"page": page}
    if label.tag == "Label-rectangle":
        geometry["size"] = (glabels_length(label.get("width")), glabels_length(label.get("height")))
        if label.get("round") is not None:
            geometry["radius"] = glabels_length(label.get("round"))
    elif label.tag == "Label-round":
        d = 2 * glabels_length(label.get("radius"))
        geometry["size"] = (d, d)
    else:
        raise ValueError("unsupported label shape %s" % label.tag)
    layouts = label.findall("Layout")
    geometry["layouts"] = [
        {"grid": (int(l.get("nx")), int(l.get("ny"))),
         "origin": (glabels_length(l.get("x0")), glabels_length(l.get("y0"))),
         "pitch": (glabels_length(l.get("dx", "0")), glabels_length(l.get("dy", "0")))}
        for l in layouts]
    return geometry


def style_geometry(definition):
    keys = {}
    for line in definition.split("\n"):
        key, equals, value = line.partition("=")
        if equals:
            keys[key.strip()] = value.strip()
    page_value = keys.get("page", "letter")
    page = PAGES[page_value] if page_value in PAGES else tuple(lengths_mm(page_value, 2))
    if keys.get("orientation") == "landscape":
        page = (page[1], page[0])
    size = tuple(lengths_mm(keys["label.size"], 2))
    geometry = {
        "page": page,
        "size": size,
        "origin": tuple(lengths_mm(keys["label.origin"], 2)),
        "pitch": tuple(lengths_mm(keys["label.pitch"], 2)) if "label.pitch" in keys else size,
        "grid": tuple(int(n) for n in keys.get("label.grid", "1 1").split()),
    }
    if "label.radius" in keys:
        geometry["radius"] = length_mm(keys["label.radius"])
    return geometry


def differences(ours, theirs):
    """Attribute -> (ours, theirs) for each attribute that differs by more than the tolerance."""
    found = {}

    def close(a, b):
        if isinstance(a, tuple):
            return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
        if isinstance(a, int):
            return a == b
        return abs(a - b) <= TOLERANCE

    for attribute in ("page", "size", "radius"):
        if attribute in ours and attribute in theirs and not close(ours[attribute],
                                                                    theirs[attribute]):
            found[attribute] = (ours[attribute], theirs[attribute])
    if len(theirs["layouts"]) != 1:
        found["layouts"] = (1, len(theirs["layouts"]))
        return found
    layout = theirs["layouts"][0]
    # A single row or column has no pitch in that direction to compare.
    for attribute in ("grid", "origin", "pitch"):
        a, b = ours[attribute], layout[attribute]
        if attribute == "pitch":
            a = tuple(x if n > 1 else 0.0 for x, n in zip(a, ours["grid"]))
            b = tuple(x if n > 1 else 0.0 for x, n in zip(b, layout["grid"]))
        if not close(a, b):
            found[attribute] = (a, b)
    return found


def fmt(value):
    if isinstance(value, tuple):
        return " x ".join(fmt(v) for v in value)
    return "%.2f" % value if isinstance(value, float) else str(value)


MAKER_TOLERANCE = 0.15  # mm: the maker publishes tenths of a millimetre
NOTABLE = 0.5  # mm: a difference from glabels that needs the maker's figures


def maker_geometry(text):
    """The figures of a "maker =" line: size, origin (side, top) and pitch, in mm."""
    def pair(word):
        m = re.search(word + r" ([\d.]+)x([\d.]+)(mm|in)\b", text)
        return (length_mm(m.group(1) + m.group(3)), length_mm(m.group(2) + m.group(3)))

    def one(word):
        m = re.search(word + r" ([\d.]+(?:mm|in))\b", text)
        return length_mm(m.group(1))
    return {"size": pair("size"), "origin": (one("side"), one("top")), "pitch": pair("pitch")}


NONE_FOUND = "none found:"
LO_LINE = re.compile(r"\[LO\] .*?: pitch ([\d.]+) x ([\d.]+), size ([\d.]+) x ([\d.]+), "
                     r"left ([\d.]+), top ([\d.]+) mm")


def lo_geometry(block):
    """The figures of the block's [LO] source line (size, origin, pitch in mm), or None."""
    for source in block.get("source", []):
        m = LO_LINE.match(source)
        if m:
            px, py, w, h, left, top = (float(g) for g in m.groups())
            return {"size": (w, h), "origin": (left, top), "pitch": (px, py)}
    return None


def check_maker(name, block, mine, found, failures):
    makers = block.get("maker", [])
    if not makers:
        if any(abs(x - y) > NOTABLE for a, b in found.values()
               for x, y in zip(a if isinstance(a, tuple) else (a,),
                               b if isinstance(b, tuple) else (b,))):
            failures.append("%s: differs from glabels by more than %.1f mm and names no maker's "
                            "figures" % (name, NOTABLE))
        return
    if makers[0].startswith(NONE_FOUND):
        figures, whose, tolerance = lo_geometry(block), "in [LO]", TOLERANCE
        if figures is None:
            failures.append("%s: no maker's figures and no [LO] source line to check against" %
                            name)
            return
    else:
        whose, tolerance = "by the maker", MAKER_TOLERANCE
        try:
            figures = maker_geometry(makers[0])
        except (AttributeError, ValueError):
            failures.append("%s: the maker line cannot be read: %r" % (name, makers[0]))
            return
    for attribute, value in figures.items():
        if any(abs(x - y) > tolerance for x, y in zip(mine[attribute], value)):
            failures.append("%s: %s %s here, %s %s" % (
                name, attribute, fmt(mine[attribute]), fmt(value), whose))


def main(table_path, source_path):
    papers, templates = load_templates()
    _, rows = read_table(table_path)
    definitions = {r["LBLNAME"]: r["DEF"] for r in rows}
    failures, checked = [], 0
    for block in source_blocks(source_path):
        name = block["style"][0]
        if "product" not in block:
            continue
        brand, _, part = block["product"][0].partition(" ")
        template = resolve(templates, brand, part)
        mark = block.get("glabels", [""])[0]
        if mark == "absent":
            if template is not None:
                failures.append("%s: marked absent, but glabels has %s %s" % (name, brand, part))
            continue
        if template is None:
            failures.append("%s: no glabels template for %s %s" % (name, brand, part))
            continue
        checked += 1
        mine = style_geometry(definitions[name])
        found = differences(mine, template_geometry(papers, template))
        check_maker(name, block, mine, found, failures)
        explained = {a.strip() for v in block.get("glabels-differs", [])
                     for a in v.partition(":")[0].split(",")}
        for attribute, (a, b) in sorted(found.items()):
            if attribute not in explained:
                failures.append("%s: %s %s here, %s in glabels" % (name, attribute, fmt(a), fmt(b)))
        for attribute in sorted(explained - set(found)):
            failures.append("%s: the source explains a difference in %s that is gone" % (
                name, attribute))
    for f in failures:
        print(f)
    print("%d styles compared with glabels templates, %d faults" % (checked, len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

"""Barcodes printed by the report engine, read back from the PDF's drawing operators: the USPS
Intelligent Mail test vectors published in USPS-B-3200 (its appendix examples), RM4SCC with
its check digit worked out by hand from Royal Mail's table, KIX, per-label postal choice, data
that cannot be encoded (the label prints without a barcode), and Code 128 / QR staying inside
the label. Usage: barcode_test.py RAZEZUZU"""
import os
import subprocess
import sys
import tempfile

import dbf

from pdf_bars import four_state, rectangles

# USPS-B-3200 examples: tracking code 01234567094987654321 with four routing codes.
TRACKING = "01234567094987654321"
IMB_VECTORS = [
    ("", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"),
    ("01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"),
    ("012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"),
    ("01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"),
]

# Royal Mail's 6 x 6 table: a character's row sets two of its four ascenders, its column two of
# its four descenders. The check character sits at (sum of rows mod 6, sum of columns mod 6),
# 0 counting as 6.
TABLE = ["012345", "6789AB", "CDEFGH", "IJKLMN", "OPQRST", "UVWXYZ"]
HALVES = ["0011", "0101", "0110", "1001", "1010", "1100"]  # value 1..6 -> which bars are set
# By hand for SN34RD1A: rows 5+4+1+1+5+3+1+2 = 22 -> 4; columns 5+6+4+5+4+2+2+5 = 33 -> 3: "K".
RM4SCC_INPUT, RM4SCC_CHECK = "SN34RD1A", "K"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def decode_four_state(letters):
    """Characters of a run of 4-bar groups under Royal Mail's table, '?' for a group not in it."""
    out = ""
    for i in range(0, len(letters) - 3, 4):
        group = letters[i:i + 4]
        up = "".join("1" if c in "FA" else "0" for c in group)
        down = "".join("1" if c in "FD" else "0" for c in group)
        if up in HALVES and down in HALVES:
            out += TABLE[HALVES.index(up)][HALVES.index(down)]
        else:
            out += "?"
    return out


class Sheet:
    """A one-column sheet of labels 4 x 1.25 in from (0.5 in, 0.5 in), one row each."""
    WIDTH, HEIGHT, LEFT, TOP = 288.0, 90.0, 36.0, 36.0

    def __init__(self, work, engine, fields, rows, keys, at="0.25in 0.7in", calibration=""):
        self.work = work
        data = os.path.join(work, "P$120000.pro")
        for f in os.listdir(work):
            os.remove(os.path.join(work, f))
        if calibration:
            with open(os.path.join(work, "RAZEZUZU.INI"), "w") as f:
                f.write("[PDF]\n" + calibration)
        table = dbf.Table(data, "; ".join("%s C(%d)" % f for f in fields), codepage="cp437",
                          dbf_type="db3")
        table.open(dbf.READ_WRITE)
        for row in rows:
            table.append(tuple(row))
        table.close()
        if not os.path.exists(data):
            os.rename(data + ".dbf", data)
        definition = os.path.join(work, "R$120000.ret")
        with open(definition, "w") as f:
            f.write("ROSTELLE-REPORT 1\ndata = \"%s\"\nlabel.size = 4in 1.25in\n"
                    "label.origin = 0.5in 0.5in\nlabel.grid = 1 8\nbarcode.at = %s\n%s"
                    % (data, at, keys))
        self.pdf = os.path.join(work, "out.pdf")
        run = subprocess.run([engine, "--pdf", self.pdf, definition], capture_output=True,
                             text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen",
                                                 ROSTELLE_WINDIR=work))
        self.output = run.stdout + run.stderr
        check(run.returncode == 0, "the engine failed: %s" % self.output)
        self.rects = rectangles(self.pdf) if run.returncode == 0 else []
        self.words = subprocess.run(["pdftotext", "-layout", self.pdf, "-"], capture_output=True,
                                    text=True).stdout

    def bars(self, label):
        top = self.TOP + label * self.HEIGHT
        return [r for r in self.rects if r[0] == 1 and top <= r[2] < top + self.HEIGHT]

    def rendered_as_read(self, label, step=0.5, margin=0.3):
        """Whether poppler's rendering of the page (4 pixels a point) has ink at every point well
        inside a bar read from the drawing and none at any point of the symbol well outside
        them."""
        subprocess.run(["pdftoppm", "-gray", "-r", "288", "-f", "1", "-l", "1", self.pdf,
                        os.path.join(self.work, "page")], check=True)
        page = [f for f in os.listdir(self.work) if f.startswith("page")][0]
        data = open(os.path.join(self.work, page), "rb").read()
        _, width, _, _, pixels = data.split(maxsplit=4)
        width = int(width)
        bars = self.bars(label)
        left, top = min(b[1] for b in bars), min(b[2] for b in bars)
        right, bottom = max(b[1] + b[3] for b in bars), max(b[2] + b[4] for b in bars)
        y = top
        while y < bottom:
            x = left
            row = [b for b in bars if b[2] - margin <= y <= b[2] + b[4] + margin]
            while x < right:
                ink = pixels[int(y * 4) * width + int(x * 4)] < 128
                if any(b[1] + margin <= x <= b[1] + b[3] - margin and
                       b[2] + margin <= y <= b[2] + b[4] - margin for b in row) and not ink:
                    return False
                if ink and not any(b[1] - margin <= x <= b[1] + b[3] + margin for b in row):
                    return False
                x += step
            y += step
        return True

    def inside(self, label):
        top = self.TOP + label * self.HEIGHT
        return all(self.LEFT - 0.01 <= r[1] and r[1] + r[3] <= self.LEFT + self.WIDTH + 0.01 and
                   r[2] + r[4] <= top + self.HEIGHT + 0.01 for r in self.bars(label))


def main(engine):
    work = tempfile.mkdtemp(prefix="barcodes.")
    # USPS IMb: tracking and routing in two fields, joined with the dash zint reads.
    sheet = Sheet(work, engine, [("LINE1", 36), ("TRACK", 20), ("ROUTE", 11)],
                  [("Vector %d" % i, TRACKING, routing) for i, (routing, _) in
                   enumerate(IMB_VECTORS)], "barcode = imb\nbarcode.data = TRACK ROUTE\n")
    for i, (routing, expected) in enumerate(IMB_VECTORS):
        bars = sheet.bars(i)
        check(len(bars) == 65, "IMb %r: %d bars, not 65" % (routing, len(bars)))
        check(four_state(bars) == expected, "IMb %r: %s, USPS-B-3200 gives %s" % (
            routing, four_state(bars) if bars else "no bars", expected))
        pitch = (max(b[1] for b in bars) - min(b[1] for b in bars)) / 64 if bars else 0
        check(abs(pitch * 22 - 72) < 0.5, "IMb bars %.3f pt apart, not 22 an inch" % pitch)
        check(sheet.inside(i), "IMb %r leaves its label" % routing)
    check(sheet.rendered_as_read(0), "the IMb bars render otherwise than they read")
    # The PDF printer's calibration moves the bars with the text.
    plain = sheet.rects
    moved = Sheet(work, engine, [("LINE1", 36), ("TRACK", 20), ("ROUTE", 11)],
                  [("Vector %d" % i, TRACKING, routing) for i, (routing, _) in
                   enumerate(IMB_VECTORS)], "barcode = imb\nbarcode.data = TRACK ROUTE\n",
                  calibration="Offset X=5\nOffset Y=-3\n").rects
    mm = 72 / 25.4
    check(len(moved) == len(plain) and all(
        abs(m[1] - p[1] - 5 * mm) < 1e-3 and abs(m[2] - p[2] + 3 * mm) < 1e-3 and
        abs(m[3] - p[3]) < 1e-6 and abs(m[4] - p[4]) < 1e-6 for m, p in zip(moved, plain)),
          "the calibration does not move the bars by 5 mm across and 3 mm up")

    # RM4SCC: start bar, the characters, the check character, stop bar.
    sheet = Sheet(work, engine, [("LINE1", 36), ("BARCODE", 20)],
                  [("Royal Mail", RM4SCC_INPUT), ("Bad", "SN34 RD1A!"), ("After", "LU178XE")],
                  "barcode = rm4scc\n")
    letters = four_state(sheet.bars(0))
    check(letters[:1] == "A" and letters[-1:] == "F", "RM4SCC start/stop bars: %s" % letters)
    check(decode_four_state(letters[1:-1]) == RM4SCC_INPUT + RM4SCC_CHECK,
          "RM4SCC reads %r, expected %r" % (decode_four_state(letters[1:-1]),
                                           RM4SCC_INPUT + RM4SCC_CHECK))
    # Data that cannot be encoded: that label prints without a barcode, the others with theirs.
    check(not sheet.bars(1), "a postcode that cannot be encoded still got bars")
    check("Bad" in sheet.words, "the label without a barcode lost its text")
    check(decode_four_state(four_state(sheet.bars(2))[1:-1])[:7] == "LU178XE",
          "the label after the bad one has no right barcode")

    # KIX: the characters alone, no start, stop or check.
    sheet = Sheet(work, engine, [("LINE1", 36), ("BARCODE", 20)], [("KIX", "2500GG30250")],
                  "barcode = kix\nbarcode.height = 5mm\n")
    check(decode_four_state(four_state(sheet.bars(0))) == "2500GG30250",
          "KIX reads %r" % decode_four_state(four_state(sheet.bars(0))))
    heights = [b[4] for b in sheet.bars(0)]
    check(heights and abs(max(heights) - 5 * 72 / 25.4) < 0.05, "KIX is not 5 mm tall")

    # The postal choice per label, and a blank choice for none.
    sheet = Sheet(work, engine, [("LINE1", 36), ("BARCODE", 40), ("BARTYPE", 8)],
                  [("US", TRACKING + "-01234", "imb"), ("UK", RM4SCC_INPUT, "rm4scc"),
                   ("None", "12345", ""), ("Not postal", "ABC", "qr")], "barcode = postal\n")
    check(four_state(sheet.bars(0)) == IMB_VECTORS[1][1], "postal IMb label is wrong")
    check(decode_four_state(four_state(sheet.bars(1))[1:-1]) == RM4SCC_INPUT + RM4SCC_CHECK,
          "postal RM4SCC label is wrong")
    check(not sheet.bars(2) and not sheet.bars(3), "a label with no postal choice got bars")

    # Users' own codes: Code 128 and QR are drawn, inside their labels.
    for name in ("code128", "qr"):
        sheet = Sheet(work, engine, [("LINE1", 36), ("BARCODE", 20)], [(name, "A-1234")],
                      "barcode = %s\nbarcode.height = 0.9in\n" % name, at="2.5in 0.1in")
        check(len(sheet.bars(0)) > 5, "%s drew %d rectangles" % (name, len(sheet.bars(0))))
        check(sheet.inside(0), "%s leaves its label" % name)
        check(sheet.rendered_as_read(0), "%s renders otherwise than it reads" % name)

    for f in failures:
        print(f)
    print("%d faults" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

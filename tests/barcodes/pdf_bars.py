"""Reads the filled rectangles back out of a PDF's drawing operators, in points from each page's
top-left corner, and reads four-state bars from them. A small reader of its own: the objects
(the last version of each, so incremental updates count), the page tree, each page's content
streams, and text in Type 3 fonts, whose glyphs are drawn by the same operators (q, Q, cm, re)."""
import re
import zlib

NUMBER = rb"[-+]?(?:\d+\.?\d*|\.\d+)"
TOKEN = re.compile(rb"\s*(?:(%[^\r\n]*)|(" + NUMBER + rb")(?![\w.])|(/[^\s/\[\]()<>{}%]*)|(<<|>>|\[|\])"
                   rb"|(\()|(<[0-9A-Fa-f\s]*>)|([^\s/\[\]()<>{}%]+))")


def multiply(a, b):
    """The matrix a then b (PDF order: a row vector times a, then b)."""
    return (a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5])


class Ref(tuple):
    pass


def literal(data, at):
    """The string literal that starts after its "(" at `at`; (bytes, end)."""
    out, depth, escapes = bytearray(), 1, {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"b": b"\b",
                                          b"f": b"\f"}
    while depth:
        c = data[at:at + 1]
        at += 1
        if c == b"\\":
            e = data[at:at + 1]
            at += 1
            if e in escapes:
                out += escapes[e]
            elif e.isdigit():
                digits = e
                while len(digits) < 3 and data[at:at + 1].isdigit():
                    digits += data[at:at + 1]
                    at += 1
                out.append(int(digits, 8) & 255)
            elif e not in (b"\n", b"\r"):
                out += e
            continue
        if c == b"(":
            depth += 1
        elif c == b")":
            depth -= 1
            if not depth:
                break
        out += c
    return bytes(out), at


def tokens(data):
    """(kind, value) for each token: num, name, str, ref-less words ("op") and brackets."""
    at = 0
    while at < len(data):
        m = TOKEN.match(data, at)
        if not m or m.end() == at:
            return
        at = m.end()
        comment, number, name, bracket, paren, hexstr, word = m.groups()
        if comment:
            continue
        if number:
            yield "num", float(number)
        elif name:
            yield "name", name.decode("latin1")
        elif bracket:
            yield bracket.decode(), None
        elif paren:
            text, at = literal(data, at)
            yield "str", text
        elif hexstr is not None:
            digits = re.sub(rb"\s", b"", hexstr[1:-1])
            yield "str", bytes.fromhex((digits + b"0" * (len(digits) % 2)).decode())
        elif word:
            yield "op", word.decode("latin1")


def parse_objects(items):
    """Builds the values of a token list; "N G R" becomes a Ref, operators stay as words."""
    out, stack = [], []
    for kind, value in items:
        if kind in ("[", "<<"):
            stack.append((kind, out))
            out = []
        elif kind in ("]", ">>") and stack:
            opened, outer = stack.pop()
            value = out if opened == "[" else dict(zip(out[0::2], out[1::2]))
            out = outer
            out.append(value)
        elif kind == "op" and value == "R" and len(out) >= 2 and all(
                isinstance(v, float) for v in out[-2:]):
            generation, number = out.pop(), out.pop()
            out.append(Ref((int(number), int(generation))))
        elif kind == "op" and value in ("true", "false", "null"):
            out.append({"true": True, "false": False, "null": None}[value])
        else:
            out.append(value if kind != "op" else ("op", value))
    return out


class Pdf:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        self.objects = {}
        for m in re.finditer(rb"(?<![\d])(\d+)\s+(\d+)\s+obj\b(.*?)\bendobj", self.data, re.S):
            self.objects[int(m.group(1))] = m.group(3)  # a later version replaces an earlier

    def get(self, value):
        while isinstance(value, Ref):
            body = self.objects[value[0]]
            head = body.split(b"stream", 1)[0] if b"stream" in body else body
            parsed = parse_objects(tokens(head))
            value = parsed[0] if parsed else None
        return value

    def stream(self, ref):
        body = self.objects[ref[0]]
        m = re.search(rb"stream\r?\n(.*?)\r?\nendstream", body, re.S)
        raw = m.group(1)
        if "/Filter" in self.get(ref):
            raw = zlib.decompress(raw)
        return raw

    def pages(self):
        root = self.get(self.trailer_root())
        out = []

        def walk(node):
            node_value = self.get(node)
            if node_value.get("/Type") == "/Page":
                out.append(node_value)
            else:
                for kid in node_value.get("/Kids", []):
                    walk(kid)
        walk(root["/Pages"])
        return out

    def trailer_root(self):
        roots = re.findall(rb"/Root\s+(\d+)\s+(\d+)\s+R", self.data)
        return Ref((int(roots[-1][0]), int(roots[-1][1])))

    def contents(self, page):
        refs = page.get("/Contents")
        refs = refs if isinstance(refs, list) else [refs]
        return b"\n".join(self.stream(r) for r in refs)


class Painter:
    """Runs content and records each rectangle under the current matrix, in page points."""

    def __init__(self, pdf, fonts, height, page, out):
        self.pdf, self.fonts, self.height, self.page, self.out = pdf, fonts, height, page, out

    def run(self, data, ctm):
        stack, operands = [], []
        tm = tl = (1, 0, 0, 1, 0, 0)
        font, size = None, 1
        for value in parse_objects(tokens(data)):
            if not (isinstance(value, tuple) and not isinstance(value, Ref) and value[0] == "op"):
                operands.append(value)
                continue
            op = value[1]
            if op == "q":
                stack.append(ctm)
            elif op == "Q":
                ctm = stack.pop()
            elif op == "cm":
                ctm = multiply(tuple(operands[-6:]), ctm)
            elif op == "re":
                self.rectangle(operands[-4:], ctm)
            elif op == "BT":
                tm = tl = (1, 0, 0, 1, 0, 0)
            elif op == "Tf":
                font, size = self.fonts.get(operands[-2]), operands[-1]
            elif op == "Tm":
                tm = tl = tuple(operands[-6:])
            elif op == "Td":
                tm = tl = multiply((1, 0, 0, 1, operands[-2], operands[-1]), tl)
            elif op == "Tj" and font is not None:
                tm = self.show(operands[-1], font, size, tm, ctm)
            operands = []

    def show(self, text, font, size, tm, ctm):
        matrix = font.get("/FontMatrix", [0.001, 0, 0, 0.001, 0, 0])
        first = int(font.get("/FirstChar", 0))
        widths = font.get("/Widths", [])
        names = {}
        code = 0
        for item in font.get("/Encoding", {}).get("/Differences", []):
            if isinstance(item, float):
                code = int(item)
            else:
                names[code] = item
                code += 1
        procs = font.get("/CharProcs", {})
        for code in text:
            glyph = multiply(tuple(matrix), multiply((size, 0, 0, size, 0, 0), tm))
            name = names.get(code)
            if name in procs:
                self.run(self.pdf.stream(procs[name]), multiply(glyph, ctm))
            width = widths[code - first] if 0 <= code - first < len(widths) else 0
            tm = multiply((1, 0, 0, 1, width * matrix[0] * size, 0), tm)
        return tm

    def rectangle(self, values, ctm):
        x, y, w, h = values
        pts = [(ctm[0] * px + ctm[2] * py + ctm[4], ctm[1] * px + ctm[3] * py + ctm[5])
               for px, py in [(x, y), (x + w, y + h)]]
        xs, ys = [p[0] for p in pts], [self.height - p[1] for p in pts]
        self.out.append((self.page, min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)))


def rectangles(path):
    """[(page, x, y, width, height)] of every rectangle drawn, top-left origin, y down."""
    pdf = Pdf(path)
    out = []
    for number, page in enumerate(pdf.pages(), 1):
        box = page.get("/MediaBox", [0, 0, 612, 792])
        resources = pdf.get(page.get("/Resources", {})) or {}
        fonts = {}
        for name, ref in (pdf.get(resources.get("/Font", {})) or {}).items():
            font = pdf.get(ref)
            if font.get("/Subtype") == "/Type3":
                fonts[name] = {k: pdf.get(v) if k != "/CharProcs" else v
                               for k, v in font.items()}
                fonts[name]["/CharProcs"] = pdf.get(font["/CharProcs"])
                fonts[name]["/Encoding"] = pdf.get(font.get("/Encoding", {}))
        Painter(pdf, fonts, box[3], number, out).run(pdf.contents(page), (1, 0, 0, 1, 0, 0))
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

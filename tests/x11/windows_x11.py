#!/usr/bin/env python3
# The program's windows on a real X server under a window manager (Xvfb and openbox), driven by
# a real mouse and keyboard (xdotool): modal dialogs stay over their owner and take the keys, a
# list box item picked with the mouse is chosen as one picked with the keys, one Esc closes a
# menu and gives the keys back, a click far right of a check box's text ticks it and gives it the
# focus, a click in a scroll bar's trough redraws the table view, and the window is drawn before
# a long build at start-up.
# The automation seam runs beside the mouse: it opens dialogs, tells where controls are on the
# screen and records what they show. Usage: windows_x11.py <program> <tool>; exit 77 to skip.
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
TOOL = None
SKIP = 77

FIND, PRINT, TABLE_VIEW = 4107, 4007, 4201
FIND_TEXT, LAST, LIST1 = 5801, 5010, 8204
STYLE_LIST, ACROSS_TEXT, DOWN_TEXT, LINES_TEXT, RETURN_BUTTON = 6005, 7007, 7011, 7013, 8123


def tools_missing():
    return [t for t in ("Xvfb", "openbox", "xdotool", "xprop", "import")
            if shutil.which(t) is None]


class XServer:
    """Xvfb on a free display with openbox managing it."""

    def __enter__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1280x900x24", "-nolisten", "tcp"],
                                     pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(1)
        return self

    def __exit__(self, *exc):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout

    def windows_named(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name)
        return [int(w) for w in out.split()]

    def prop(self, window, name):
        return self.run("xprop", "-id", str(window), name)

    def stacking(self):
        out = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(w.strip(), 16) for w in out.split("#", 1)[1].split(",")]

    def click(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")
        time.sleep(0.4)

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "60", *keys)
        time.sleep(0.3)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "60", text)
        time.sleep(0.3)

    def pixels(self, x, y, w, h, path):
        self.run("import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "rgb:" + path)
        with open(path, "rb") as f:
            return f.read()


class Program:
    """The program on a fresh home, driven by a command file; the log is read as it grows."""

    def __init__(self, x, root, commands, records):
        self.root = root
        self.log_path = os.path.join(root, "log")
        home, windir = os.path.join(root, "home"), os.path.join(root, "win")
        os.makedirs(home, exist_ok=True)
        os.makedirs(windir, exist_ok=True)
        if records:
            table = os.path.join(home, "velradd.dbf")
            subprocess.run([TOOL, "new", "addressbook", table], check=True,
                           stdout=subprocess.DEVNULL)
            for n in range(records):
                subprocess.run([TOOL, "append", table, f"LAST=Last{n:02}", f"FIRST=First{n:02}",
                                f"COMPANY=Company {n}", f"TOWN=Town {n}"], check=True,
                               stdout=subprocess.DEVNULL)
        path = os.path.join(root, "commands")
        with open(path, "w") as f:
            f.write("\n".join(["wait window view visible=1 20000"] + commands + ["quit"]) + "\n")
        env = dict(x.env, HOME=home, ROSTELLE_WINDIR=windir, ROSTELLE_AUTOMATION=path,
                   ROSTELLE_AUTOMATION_LOG=self.log_path)
        self.proc = subprocess.Popen([PROGRAM], cwd=root, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def lines(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path) as f:
            return f.read().splitlines()

    def wait_line(self, text, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for line in self.lines():
                if text in line:
                    return line
            time.sleep(0.1)
        raise AssertionError(f"no log line with {text!r}: {self.lines()}")

    def finish(self, seconds=30):
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return -1


def grow_table(path, records):
    """Appends `records` blank records with a last name each, written straight into the file."""
    import struct
    with open(path, "rb") as f:
        data = bytearray(f.read())
    header, width = struct.unpack("<H", data[8:10])[0], struct.unpack("<H", data[10:12])[0]
    last, offset, i = None, 1, 32
    while data[i] != 0x0D:
        name, length = data[i:i + 11].split(b"\0")[0], data[i + 16]
        if name == b"LAST":
            last = (offset, length)
        offset, i = offset + length, i + 32
    rows = bytearray()
    for n in range(records):
        row = bytearray(b" " * width)
        text = b"Last%06d" % ((n * 7919) % 1000000)
        row[last[0]:last[0] + len(text)] = text
        rows += row
    data = data[:header] + rows + b"\x1a"
    data[4:8] = struct.pack("<I", records)
    with open(path, "wb") as f:
        f.write(data)


def field(line, key):
    for part in line.split(" | "):
        if part.startswith(key + "="):
            return part[len(key) + 1:]
    return ""


def place(line):
    return tuple(int(field(line, k)) for k in ("x", "y", "w", "h"))


class WindowsOnX(unittest.TestCase):
    def setUp(self):
        self.x = XServer().__enter__()
        self.dir = tempfile.mkdtemp(prefix="rostelle-x11-")

    def tearDown(self):
        self.x.__exit__(None, None, None)
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, commands, records=0):
        self.program = Program(self.x, self.dir, commands, records)
        return self.program

    def assert_ended(self):
        self.assertEqual(self.program.finish(), 0, self.program.lines())
        errors = [l for l in self.program.lines() if l.startswith("error") or "timeout" in l]
        self.assertEqual(errors, [])

    def test_a_modal_dialog_stays_over_its_owner_and_takes_the_keys(self):
        p = self.start([f"choose view {FIND}",
                        "wait window caption=Find found=1 5000", "where view", "log ready",
                        f"wait text active {FIND_TEXT} value=abc 15000",
                        "click active 2"])
        view = place(p.wait_line("where | window=view"))
        p.wait_line("text=ready")
        time.sleep(0.5)
        [find] = self.x.windows_named("^Find$")
        [owner] = self.x.windows_named(r"^Rostelle \(")
        transient = self.x.prop(find, "WM_TRANSIENT_FOR")
        self.assertIn(hex(owner), transient)
        self.assertIn("_NET_WM_STATE_MODAL", self.x.prop(find, "_NET_WM_STATE"))
        # A click on the record view (disabled while the dialog runs), below it, then typing.
        self.x.click(view[0] + view[2] // 2, view[1] + view[3] - 20)
        stack = self.x.stacking()
        self.assertGreater(stack.index(find), stack.index(owner), "the dialog stays on top")
        self.x.type("abc")
        p.wait_line(f"wait | line=wait text active {FIND_TEXT} value=abc")
        self.assert_ended()

    def test_a_list_item_clicked_is_chosen_as_one_selected_by_keys(self):
        shown = [f"text active {ACROSS_TEXT}", f"text active {DOWN_TEXT}",
                 f"text active {LINES_TEXT}", f"state active {RETURN_BUTTON}"]
        p = self.start([f"choose view {PRINT}",
                        "wait window caption=\"Print Records\" found=1 5000",
                        f"select active {STYLE_LIST} 5", f"where active {STYLE_LIST}", "log ready",
                        f"wait items active {STYLE_LIST} selected=2 15000", "log clicked"] +
                       shown + ["log keys", f"select active {STYLE_LIST} 0",
                                f"select active {STYLE_LIST} 2"] + shown + ["click active 2"], records=3)
        where = p.wait_line(f"where | window=active | id={STYLE_LIST}")
        x, y, _, _ = place(where)
        row = int(field(where, "row"))
        p.wait_line("text=ready")
        self.x.click(x + 30, y + row * 2 + row // 2)  # the third item
        p.wait_line("text=keys")
        self.assertEqual(p.finish(), 0, p.lines())
        log = p.lines()
        after_click = log[log.index("log | text=clicked") + 1:log.index("log | text=keys")]
        after_keys = [l for l in log[log.index("log | text=keys") + 1:]
                      if l.startswith(("text", "state"))]
        self.assertEqual(len(after_click), 4, log)
        self.assertEqual(after_click, after_keys)
        self.assertNotEqual(field(after_click[0], "value"), "", "the style's details are shown")

    def test_one_esc_closes_a_menu_and_gives_the_keys_back(self):
        p = self.start([f"setfocus view {LAST}", "where view", "log ready",
                        f"wait text view {LAST} value=xyz 15000"])
        view = place(p.wait_line("where | window=view"))
        p.wait_line("text=ready")
        time.sleep(0.5)
        # The menu bar sits right above the client area; its first title is File.
        self.x.click(view[0] + 15, view[1] - 10)
        self.x.key("Escape")
        self.x.type("xyz")
        p.wait_line(f"wait | line=wait text view {LAST} value=xyz")
        self.assert_ended()

    def test_a_click_anywhere_in_a_check_box_ticks_it_and_gives_it_the_focus(self):
        p = self.start([f"where view {LIST1}", "log ready",
                        f"wait state view {LIST1} checked=1 15000", "focus"], records=1)
        x, y, w, h = place(p.wait_line(f"where | window=view | id={LIST1}"))
        p.wait_line("text=ready")
        time.sleep(0.5)
        # The right end of the control's rectangle, well past the end of its text.
        self.x.click(x + w - 3, y + h // 2)
        p.wait_line(f"wait | line=wait state view {LIST1} checked=1")
        self.assertEqual(field(p.wait_line("focus |"), "id"), str(LIST1))
        self.assert_ended()

    def test_a_click_in_the_scroll_bar_trough_redraws_the_table_view(self):
        p = self.start([f"choose view {TABLE_VIEW}", "wait window tableview visible=1 5000",
                        "where tableview", "log ready", "wait window caption=never found=1 60000"],
                       records=3)
        grid = place(p.wait_line("where | window=tableview"))
        p.wait_line("text=ready")
        time.sleep(1)
        x, y, w, h = grid
        # The second column current, so that the page to the right keeps it current.
        self.x.key("Right")
        before = self.x.pixels(x, y, w, h, os.path.join(self.dir, "before.rgb"))
        # The trough of the horizontal bar, right of its thumb.
        self.x.click(x + w - 40, y + h + 8)
        time.sleep(0.5)
        after = self.x.pixels(x, y, w, h, os.path.join(self.dir, "after.rgb"))
        self.assertTrue(before != after, "the columns were scrolled and drawn")
        p.proc.kill()
        p.finish()


class StartUpOnX(unittest.TestCase):
    def test_the_window_is_painted_before_the_sort_orders_are_built(self):
        with XServer() as x, tempfile.TemporaryDirectory(prefix="rostelle-x11-") as root:
            home, windir = os.path.join(root, "home"), os.path.join(root, "win")
            os.makedirs(home)
            os.makedirs(windir)
            table = os.path.join(home, "velradd.dbf")
            subprocess.run([TOOL, "new", "addressbook", table], check=True,
                           stdout=subprocess.DEVNULL)
            grow_table(table, 150000)  # no sort-order files: they are built at start
            env = dict(x.env, HOME=home, ROSTELLE_WINDIR=windir)
            proc = subprocess.Popen([PROGRAM], cwd=root, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            try:
                deadline = time.monotonic() + 20
                view = []
                while not view and time.monotonic() < deadline:
                    view = x.windows_named(r"^Rostelle \(")
                self.assertTrue(view, "the record view came up")
                geometry = x.run("xdotool", "getwindowgeometry", "--shell", str(view[0]))
                g = dict(l.split("=") for l in geometry.split())
                shot = x.pixels(int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]),
                                os.path.join(root, "shot.rgb"))
                building = not all(os.path.exists(os.path.join(home, "velradd.x0%d" % n))
                                   for n in range(1, 7))
                black = shot.count(b"\0\0\0") * 3 / len(shot)
                self.assertLess(black, 0.5, "the window is drawn (building: %s)" % building)
            finally:
                proc.kill()
                proc.wait()


def main():
    global PROGRAM, TOOL
    PROGRAM, TOOL = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = tools_missing()
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIP
    result = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

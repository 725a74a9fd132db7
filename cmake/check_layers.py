#!/usr/bin/env python3
"""The layer check: the program's libraries stand in the layers of cmake/layers.cmake, and none
links, calls or includes one of a higher layer, or of a later place inside an ordered layer.

It also fails when a library of the core uses Qt, when a test replaces a library's routine by
link order (its own object defining a symbol the library defines), when a header belongs to no
library, and when a build file holds a link group. Reads what the configure step wrote into the
build folder (layers.txt, link_edges.txt, target_sources.txt, layer_archives.txt).

Run as: check_layers.py SOURCE_DIR BINARY_DIR [NM]
"""
import fnmatch
import os
import re
import subprocess
import sys

GROUP_WORD = "LINK_" + "GROUP"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<Q[A-Za-z]*[/>]', re.M)
HEADER_ENDINGS = (".h", ".hpp")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class Layers:
    """Each library's layer and its place: rank (layer, place inside an ordered layer)."""

    def __init__(self, binary_dir):
        self.layer_of = {}
        self.rank = {}
        self.ordered = set()
        self.core = None
        self.header_owners = []  # (pattern relative to the source folder, library)
        for number, line in enumerate(read_lines(os.path.join(binary_dir, "layers.txt"))):
            fields = line.split("|")
            if fields[0] == "owner":
                self.header_owners.append((fields[1], fields[2]))
                continue
            layer, ordered, libraries = fields[0], fields[1] == "1", fields[2:]
            if self.core is None:
                self.core = layer
            if ordered:
                self.ordered.add(layer)
            for place, library in enumerate(libraries):
                self.layer_of[library] = layer
                self.rank[library] = (number, place)

    def allowed(self, user, used):
        """True when `user` may link, call or include `used`."""
        if user == used:
            return True
        (user_layer, user_place), (used_layer, used_place) = self.rank[user], self.rank[used]
        if used_layer != user_layer:
            return used_layer < user_layer
        return self.layer_of[user] in self.ordered and used_place < user_place

    def name(self, library):
        return "%s (%s)" % (library, self.layer_of[library])


def ranked(target, layers):
    return target in layers.rank or target.startswith("rostelle_") or target == "rostelle"


def check_build_files(source_dir, failures):
    for folder, _, files in os.walk(source_dir):
        if "/build" in folder[len(source_dir):] or "/." in folder[len(source_dir):]:
            continue
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                path = os.path.join(folder, name)
                if GROUP_WORD in read_text(path):
                    failures.append("%s: a link group" % os.path.relpath(path, source_dir))


def check_links(edges, types, layers, failures):
    for target, (kind, links) in edges.items():
        is_library = kind.endswith("_LIBRARY") and kind != "INTERFACE_LIBRARY"
        if not ((is_library and target.startswith("rostelle_")) or target == "rostelle"):
            continue
        if target not in layers.rank:
            failures.append("%s: in no layer of cmake/layers.cmake" % target)
            continue
        for link in links:
            link = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link)
            if GROUP_WORD in link:
                failures.append("%s: links a link group" % target)
            elif layers.layer_of[target] == layers.core and re.match(r"Qt[0-9]*::", link):
                failures.append("%s links %s: the core uses no Qt" % (layers.name(target), link))
            elif types.get(link, "").endswith("_LIBRARY") and link.startswith("rostelle_"):
                if link not in layers.rank:
                    failures.append("%s: in no layer of cmake/layers.cmake" % link)
                elif not layers.allowed(target, link):
                    failures.append("%s links %s" % (layers.name(target), layers.name(link)))


def symbols(nm, path, flags):
    """The global symbols nm lists with `flags`: {name: type letter}."""
    result = subprocess.run([nm] + flags + ["--format=posix", path], capture_output=True,
                            text=True)
    if result.returncode != 0:
        return None
    found = {}
    for line in result.stdout.splitlines():
        fields = line.split()
        if len(fields) >= 2 and not line.endswith(":"):
            found[fields[0]] = fields[1]
    return found


def demangle(symbol):
    try:
        return subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
    except OSError:
        return symbol


STRONG = set("TDBR")


def check_calls(nm, archives, layers, failures):
    """Strong definitions per library; then every symbol a ranked library uses."""
    owner = {}
    for library, archive in archives:
        if not os.path.exists(archive):
            failures.append("%s: not built" % archive)
            continue
        defined = symbols(nm, archive, ["-g", "--defined-only"])
        if defined is None:
            failures.append("%s: nm failed" % archive)
            continue
        for symbol, kind in defined.items():
            if kind in STRONG:
                owner.setdefault(symbol, library)
    for library, archive in archives:
        if library not in layers.rank or not os.path.exists(archive):
            continue
        for symbol in sorted((symbols(nm, archive, ["-u"]) or {}).keys()):
            used = owner.get(symbol)
            if used and used in layers.rank and not layers.allowed(library, used):
                failures.append("%s calls %s of %s" % (layers.name(library), demangle(symbol),
                                                       layers.name(used)))
    return owner


def check_overrides(nm, binary_dir, edges, sources, owner, failures):
    """A test's own objects define no routine that a library of ours defines as well."""
    for target, (kind, _) in edges.items():
        if kind != "EXECUTABLE" or target not in sources:
            continue
        source_dir = sources[target][0]
        objects_dir = os.path.join(binary_dir, os.path.relpath(source_dir, SOURCE_DIR),
                                   "CMakeFiles", target + ".dir")
        for folder, _, files in os.walk(objects_dir):
            for name in files:
                if not name.endswith(".o"):
                    continue
                defined = symbols(nm, os.path.join(folder, name), ["-g", "--defined-only"]) or {}
                for symbol, kind in defined.items():
                    if kind in STRONG and symbol in owner and symbol != "main":
                        failures.append("%s replaces %s of %s by link order (%s)" % (
                            target, demangle(symbol), owner[symbol], name[:-2]))


def is_test_file(path):
    name = os.path.basename(path)
    return "test" in name or "/testing/" in path or name.endswith("_fuzz.cpp")


class Owners:
    """Which library each file of the tree belongs to."""

    def __init__(self, source_dir, sources, layers, failures):
        self.source_dir = source_dir
        self.layers = layers
        self.failures = failures
        self.of_file = {}
        self.libraries_in = {}
        for target, (folder, files) in sources.items():
            if target not in layers.rank:
                continue
            for name in files:
                path = os.path.normpath(os.path.join(folder, name))
                self.of_file[path] = target
                self.libraries_in.setdefault(os.path.dirname(path), set()).add(target)
                stem = os.path.splitext(path)[0]
                for ending in HEADER_ENDINGS:
                    self.of_file.setdefault(stem + ending, target)
        self.reported = set()

    def of(self, path):
        """The library a header belongs to, or None for a test's header or a file outside."""
        if path in self.of_file:
            return self.of_file[path]
        relative = os.path.relpath(path, self.source_dir)
        for pattern, library in self.layers.header_owners:
            if fnmatch.fnmatch(relative, pattern):
                self.of_file[path] = library
                return library
        if is_test_file(relative):
            return None
        here = self.libraries_in.get(os.path.dirname(path), set())
        if len(here) == 1:
            self.of_file[path] = next(iter(here))
            return self.of_file[path]
        if relative not in self.reported and relative.split("/")[0] in ("src", "engine"):
            self.reported.add(relative)
            if here:
                self.failures.append("%s: belongs to one of %s; name it in cmake/layers.cmake"
                                     % (relative, ", ".join(sorted(here))))
            else:
                self.failures.append("%s: belongs to no library" % relative)
        return None


def check_includes(source_dir, sources, layers, failures):
    owners = Owners(source_dir, sources, layers, failures)
    roots = [os.path.join(source_dir, "src"), source_dir]
    pending = sorted(path for path, target in owners.of_file.items()
                     if target in layers.rank and os.path.exists(path))
    seen = set()
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        library = owners.of(path)
        if library is None:
            continue
        text = read_text(path)
        if layers.layer_of[library] == layers.core and QT_INCLUDE.search(text):
            failures.append("%s includes Qt: the core uses no Qt (%s)" % (
                os.path.relpath(path, source_dir), layers.name(library)))
        for included in INCLUDE.findall(text):
            found = next((os.path.normpath(os.path.join(root, included)) for root in
                          [os.path.dirname(path)] + roots
                          if os.path.exists(os.path.join(root, included))), None)
            if found is None:
                continue
            used = owners.of(found)
            if used is None:
                continue
            if not layers.allowed(library, used):
                failures.append("%s includes %s: %s uses %s" % (
                    os.path.relpath(path, source_dir), included, layers.name(library),
                    layers.name(used)))
            pending.append(found)


def main(argv):
    global SOURCE_DIR
    SOURCE_DIR, binary_dir = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    nm = argv[3] if len(argv) > 3 else "nm"
    layers = Layers(binary_dir)
    failures = []
    check_build_files(SOURCE_DIR, failures)

    edges, types = {}, {}
    for line in read_lines(os.path.join(binary_dir, "link_edges.txt")):
        fields = line.split("|")
        edges[fields[0]] = (fields[1], [f for f in fields[2:] if f])
        types[fields[0]] = fields[1]
    check_links(edges, types, layers, failures)

    sources = {}
    for line in read_lines(os.path.join(binary_dir, "target_sources.txt")):
        fields = line.split("|")
        sources[fields[0]] = (fields[1], fields[2:])
    check_includes(SOURCE_DIR, sources, layers, failures)

    archives = [tuple(line.split("|", 1))
                for line in read_lines(os.path.join(binary_dir, "layer_archives.txt"))]
    owner = check_calls(nm, archives, layers, failures)
    check_overrides(nm, binary_dir, edges, sources, owner, failures)

    if failures:
        print("The layers are broken:\n  " + "\n  ".join(failures))
        return 1
    print("The layers hold.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

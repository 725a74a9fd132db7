#!/usr/bin/env python3
"""The layer check on small made-up trees: a clean one holds, and each kind of break is found.

Each case builds a source folder and the files the configure step would write, with two real
archives (a low core library and a platform library) compiled by the C++ compiler given.
Run as: check_layers_test.py CXX NM
"""
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

CXX, NM = (sys.argv[1], sys.argv[2]) if len(sys.argv) > 2 else ("c++", "nm")

# The clean tree: two core libraries in order (low, high) and a platform library over them.
LAYERS = "core|1|rostelle_low|rostelle_high\nplatform|1|rostelle_win\n"
EDGES = ("rostelle_low|STATIC_LIBRARY|\n"
         "rostelle_high|STATIC_LIBRARY|rostelle_low\n"
         "rostelle_win|STATIC_LIBRARY|rostelle_high|Qt6::Widgets\n"
         "a_test|EXECUTABLE|rostelle_win\n")
FILES = {
    "src/low/low.h": "int Low();\n",
    "src/low/low.cpp": '#include "low/low.h"\nint Low() { return 1; }\n',
    "src/high/high.h": '#include "low/low.h"\nint High();\n',
    "src/high/high.cpp": '#include "high/high.h"\nint High() { return Low() + 1; }\n',
    "src/win/win.h": "int Win();\n",
    "src/win/win.cpp": '#include "win/win.h"\n#include "high/high.h"\n#include <QWidget>\n'
                       "int Win() { return High(); }\n",
    "src/win/a_test.cpp": '#include "win/win.h"\nint main() { return Win(); }\n',
}


class LayerCheckTest(unittest.TestCase):
    def run_check(self, layers=LAYERS, edges=EDGES, changes=None):
        """The check's verdict and what it printed, for the clean tree with `changes` applied."""
        with tempfile.TemporaryDirectory() as root:
            source, binary = os.path.join(root, "source"), os.path.join(root, "build")
            files = dict(FILES)
            files.update(changes or {})
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(source, path)), exist_ok=True)
                with open(os.path.join(source, path), "w") as f:
                    f.write(text)
            os.makedirs(binary)
            archives, sources = [], []
            for library, folder in (("rostelle_low", "low"), ("rostelle_high", "high"),
                                    ("rostelle_win", "win")):
                cpp = os.path.join(source, "src", folder, folder + ".cpp")
                objects = os.path.join(binary, "src", folder, "CMakeFiles", library + ".dir")
                os.makedirs(objects)
                obj = os.path.join(objects, folder + ".o")
                # Qt is not needed to compile the made-up platform library.
                text = open(cpp).read().replace("#include <QWidget>\n", "")
                subprocess.run([CXX, "-x", "c++", "-c", "-I", os.path.join(source, "src"), "-",
                                "-o", obj], input=text, text=True, check=True)
                archive = os.path.join(binary, "lib%s.a" % library)
                subprocess.run(["ar", "rcs", archive, obj], check=True)
                archives.append("%s|%s" % (library, archive))
                sources.append("%s|%s|%s.cpp" % (library, os.path.dirname(cpp), folder))
            test_dir = os.path.join(source, "src", "win")
            test_objects = os.path.join(binary, "src", "win", "CMakeFiles", "a_test.dir")
            os.makedirs(test_objects)
            subprocess.run([CXX, "-c", "-I", os.path.join(source, "src"),
                            os.path.join(test_dir, "a_test.cpp"),
                            "-o", os.path.join(test_objects, "a_test.cpp.o")], check=True)
            sources.append("a_test|%s|a_test.cpp" % test_dir)
            for name, text in (("layers.txt", layers), ("link_edges.txt", edges),
                               ("layer_archives.txt", "\n".join(archives) + "\n"),
                               ("target_sources.txt", "\n".join(sources) + "\n")):
                with open(os.path.join(binary, name), "w") as f:
                    f.write(text)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                verdict = check_layers.main(["check", source, binary, NM])
            return verdict, out.getvalue()

    def test_the_clean_tree_holds(self):
        verdict, text = self.run_check()
        self.assertEqual(verdict, 0, text)

    def test_each_break_is_found(self):
        cases = [
            ("a core library linking one after it in the core",
             {"edges": EDGES.replace("rostelle_low|STATIC_LIBRARY|\n",
                                     "rostelle_low|STATIC_LIBRARY|rostelle_high\n")},
             "rostelle_low (core) links rostelle_high (core)"),
            ("a core library linking Qt",
             {"edges": EDGES.replace("rostelle_high|STATIC_LIBRARY|rostelle_low\n",
                                     "rostelle_high|STATIC_LIBRARY|rostelle_low|Qt6::Gui\n")},
             "rostelle_high (core) links Qt6::Gui: the core uses no Qt"),
            ("a core header including Qt",
             {"changes": {"src/low/low.h": "#ifdef WITH_QT\n#include <QString>\n#endif\n"
                                           "int Low();\n"}},
             "src/low/low.h includes Qt"),
            ("an upward include",
             {"changes": {"src/low/low.h": '#include "win/win.h"\nint Low();\n'}},
             "src/low/low.h includes win/win.h: rostelle_low (core) uses rostelle_win "
             "(platform)"),
            ("an upward call without a link",
             {"changes": {"src/low/low.cpp": '#include "low/low.h"\nint Win();\n'
                                             "int Low() { return Win(); }\n"}},
             "rostelle_low (core) calls Win() of rostelle_win (platform)"),
            ("a test replacing a library's routine by link order",
             {"changes": {"src/win/a_test.cpp": '#include "win/win.h"\n'
                                                "int High() { return 7; }\n"
                                                "int main() { return Win(); }\n"}},
             "a_test replaces High() of rostelle_high by link order"),
            ("a library in no layer",
             {"layers": LAYERS.replace("|rostelle_high", "")},
             "rostelle_high: in no layer"),
            ("a link group in a build file",
             {"changes": {"CMakeLists.txt": "target_link_libraries(x $<LINK_" + "GROUP:y>)\n"}},
             "CMakeLists.txt: a link group"),
        ]
        for what, arguments, expected in cases:
            verdict, text = self.run_check(**arguments)
            self.assertEqual(verdict, 1, what)
            self.assertIn(expected, text, what)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

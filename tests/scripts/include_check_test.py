#!/usr/bin/env python3
"""Checks the layer check (include_check.py) on small trees made in a temporary folder: what the layers
allow passes, a back-edge, a Windows header in a portable file and a cycle fail with file:line and the edge."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_check.py")

# A tree every case starts from: one header in each folder it names, all within the layers.
BASE = {
    "src/core/bytes.h": "#pragma once\n#include <cstdint>\n",
    "src/data/record.h": '#pragma once\n#include "core/bytes.h"\n',
    "src/keys/table.h": '#pragma once\n#include "data/record.h"\n#include "table_row.h"\n',
    "src/keys/table_row.h": "#pragma once\n",
    "src/skin/dialog_win.h": "#pragma once\n#include <windows.h>\n",
    "src/ui/window_win.cpp": '#include <Windows.h>\n#include "keys/table.h"\n#include "kv_version.h"\n',
    "src/app/main_win.cpp": '#include "ui/window_win.cpp"\n',
    "src/profiles/store_posix.cpp": "#include <unistd.h>\n#include <dlfcn.h>\n",
    "quorvex/exports.cpp": '#include "core/bytes.h"\n#include "src/core/bytes.h"\n#include "backend.h"\n',
    "quorvex/backend.h": "#pragma once\n",
    "tools/kvtool/main.cpp": '#include "keys/table.h"\n#include "backend.h"\n',
    "src/device/update_dialog_win.cpp": '#include "skin/dialog_win.h"\n',
}

# name, files added to (or replacing files of) the base tree, status, lines the output must hold
CASES = [
    ("the base tree", {}, 0, ["include check: every include follows the layers"]),
    ("a back-edge", {"src/data/record.h": '#pragma once\n\n#include "keys/table_row.h"\n'}, 1,
     ['src/data/record.h:3: data -> keys ("keys/table_row.h")']),
    ("app included from below", {"src/widgets/slider_win.cpp": '#include "app/messages.h"\n',
                                 "src/app/messages.h": "#pragma once\n"}, 1,
     ['src/widgets/slider_win.cpp:1: widgets -> app ("app/messages.h")']),
    ("ui included from app and lighting", {"src/lighting/panel_win.h": '#include "ui/parts_win.h"\n',
                                           "src/ui/parts_win.h": "#pragma once\n"}, 1,
     ['src/lighting/panel_win.h:1: lighting -> ui ("ui/parts_win.h")']),
    ("a Windows header in a portable file", {"src/skin/picture.h": "#pragma once\n#include <commctrl.h>\n"}, 1,
     ["src/skin/picture.h:2: Windows header <commctrl.h> in a portable file"]),
    ("a Windows header in a portable _posix file", {"src/profiles/store_posix.cpp": "#include <shlobj.h>\n"}, 1,
     ["src/profiles/store_posix.cpp:1: Windows header <shlobj.h> in a portable file"]),
    ("the library includes more than the lowest folder", {"quorvex/hid.cpp": '#include "src/data/record.h"\n'}, 1,
     ['quorvex/hid.cpp:1: quorvex -> data ("src/data/record.h")']),
    ("a tool includes the program's window", {"tools/kvtool/main.cpp": '#include "ui/window_win.cpp"\n'}, 1,
     ['tools/kvtool/main.cpp:1: tools -> ui ("ui/window_win.cpp")']),
    ("the core includes the library", {"src/core/hid.h": '#include "backend.h"\n'}, 1,
     ['src/core/hid.h:1: core -> quorvex ("backend.h")']),
    ("the update dialog may use the widget kit",
     {"src/device/update_dialog_win.cpp": '#include "widgets/combo_win.h"\n', "src/widgets/combo_win.h": ""}, 0, []),
    ("the update dialog's exception stops at the kit",
     {"src/device/update_dialog_win.h": '#include "profiles/backup.h"\n', "src/profiles/backup.h": ""}, 1,
     ['src/device/update_dialog_win.h:1: device -> profiles ("profiles/backup.h")']),
    ("the exception is the update dialog's alone", {"src/device/commands.cpp": '#include "skin/dialog_win.h"\n'}, 1,
     ['src/device/commands.cpp:1: device -> skin ("skin/dialog_win.h")']),
    ("a folder outside the table", {"src/extra/thing.h": '#include "core/bytes.h"\n'}, 1,
     ["src/extra/thing.h: folder extra is not in the layer table"]),
    ("a cycle between folders", {"src/data/record.h": '#pragma once\n#include "keys/table_row.h"\n'}, 1,
     ["cycle between folders: data -> keys -> data (src/data/record.h:2, src/keys/table.h:2)"]),
    ("a cycle of includes within a folder",
     {"src/keys/table_row.h": '#pragma once\n#include "keys/table.h"\n'}, 1,
     ["cycle of includes: src/keys/table.h, src/keys/table_row.h"]),
]


class IncludeCheckTest(unittest.TestCase):
    def run_check(self, files, *flags):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in dict(BASE, **files).items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECK, "--root", root, *flags], capture_output=True, text=True)
            return done.returncode, done.stdout.splitlines()

    def test_cases(self):
        for name, files, status, expected in CASES:
            with self.subTest(name):
                code, lines = self.run_check(files)
                self.assertEqual(code, status, "\n".join(lines))
                for line in expected:
                    self.assertIn(line, lines)

    def test_warn_only_lists_without_failing(self):
        code, lines = self.run_check({"src/data/record.h": '#include "keys/table_row.h"\n'}, "--warn-only")
        self.assertEqual(code, 0)
        self.assertIn('src/data/record.h:1: data -> keys ("keys/table_row.h")', lines)


if __name__ == "__main__":
    unittest.main()

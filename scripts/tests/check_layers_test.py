#!/usr/bin/env python3
"""Runs cmake/check_layers.cmake on small trees, a few lines each, and checks which it refuses.

Arguments: the cmake program and Qt's QtWidgets include folder."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "cmake",
                     "check_layers.cmake")

WINDOW_LIBRARY = ("basedata/window/CMakeLists.txt", "add_library(storewindow STATIC w.cpp)\n"
                  "target_link_libraries(storewindow PUBLIC store Qt6::Widgets)")

# (the tree's files and their text, whether the check refuses it)
CASES = [
    # a model's file includes no widget, however named
    ({"basedata/store.h": "#include <QDialog>"}, True),
    ({"basedata/store.h": "#include <QtWidgets/QTableView>"}, True),
    ({"basedata/store.h": "#include <QtWidgets>"}, True),
    ({"basedata/store.h": "#include <qdialog.h>"}, True),
    ({"bills/framework/tests/lines_test.cpp": "#include <QApplication>"}, True),
    ({"bills/framework/testsupport/fixture.h": "#include <QWidget>"}, True),
    ({"basedata/store.h": "#include <QAbstractTableModel>\n#include <QString>"}, False),
    # its windows do
    ({"basedata/window/pick.h": "#include <QDialog>"}, False),
    ({"bills/framework/window/tests/window_test.cpp": "#include <QApplication>"}, False),
    ({"bills/purchasereceipt/cginwindow.h": "#include <QDialog>"}, False),
    # nor a header of a window folder, of ui/, or one that includes a widget on the way
    ({"basedata/store.cpp": '#include "basedata/window/pick.h"', "basedata/window/pick.h": "#include <QString>"},
     True),
    ({"bills/framework/lines.cpp": '#include "ui/datebox.h"', "ui/datebox.h": "#include <QString>"}, True),
    ({"bills/framework/lines.cpp": '#include "common/box.h"', "common/box.h": '#include "common/boxes.h"',
      "common/boxes.h": "#include <QMessageBox>"}, True),
    ({"bills/framework/lines.cpp": '#include "common/rows.h"', "common/rows.h": "#include <QString>"}, False),
    # a model's target links neither Qt6::Widgets nor a library of widgets
    ({"basedata/CMakeLists.txt": "add_library(store STATIC a.cpp)\ntarget_link_libraries(store PUBLIC Qt6::Widgets)"},
     True),
    ({"basedata/CMakeLists.txt": "add_library(store STATIC a.cpp)\ntarget_link_libraries(store PUBLIC Qt6::Core)",
      WINDOW_LIBRARY[0]: WINDOW_LIBRARY[1]}, False),
    ({"basedata/tests/CMakeLists.txt": "kv_add_test(store_test SOURCES a.cpp LIBS storewindow)",
      WINDOW_LIBRARY[0]: WINDOW_LIBRARY[1]}, True),
    ({"bills/framework/CMakeLists.txt": "add_library(fw STATIC a.cpp)\ntarget_link_libraries(fw PUBLIC kvui)",
      "ui/CMakeLists.txt": "add_library(kvui STATIC a.cpp)"}, True),
    # the layers as before
    ({"common/rows.h": '#include "basedata/store.h"', "basedata/store.h": ""}, True),
]


def refused(files, cmake, widgets):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text + "\n")
        run = subprocess.run([cmake, "-DROOT=" + root, "-DWIDGETS=" + widgets, "-P", CHECK], capture_output=True,
                             text=True)
        if run.returncode != 0 and "reaching a higher layer" not in run.stderr:
            raise SystemExit("the check failed: " + run.stderr)
        return run.returncode != 0


def main():
    cmake, widgets = sys.argv[1], sys.argv[2]
    wrong = [(files, expected) for files, expected in CASES if refused(files, cmake, widgets) != expected]
    for files, expected in wrong:
        print("%s: expected %s" % (files, "refused" if expected else "passed"))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

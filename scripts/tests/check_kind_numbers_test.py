#!/usr/bin/env python3
"""Runs scripts/check-kind-numbers.py on small trees, one line of code each, and checks which it refuses."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check-kind-numbers.py")

# (file, line, whether the check refuses it)
CASES = [
    ("basedata/store.cpp", "const QList<int> stockKinds{0, 1, 2, 9};", True),
    ("basedata/store.cpp", "QList<int> kinds = {11, 12};", True),
    ("basedata/store.cpp", "static QList<int> orderKinds() { return {11, 12}; }", True),
    ("basedata/store.cpp", "QList<int> moneyKinds() const { return QList<int>{14, 15}; }", True),
    ("basedata/store.cpp", "UsageTable t{.table = name, .layoutKinds = {13}};", True),
    ("basedata/store.cpp", "usage.setKinds(QList<int>{16});", True),
    ("basedata/store.cpp", "kinds << 9;", True),
    ("basedata/store.cpp", "if (layoutKinds.contains(13)) return;", True),
    ("basedata/store.cpp", "if (a.ftrantype = 3) return;", True),
    ("basedata/store.cpp", "QList<int> stockKinds = KindTables::withHeader(table);", False),
    ("basedata/store.cpp", "const QList<int> roles{5, 13, 16};", False),
    ("basedata/store.cpp", "QList<int> kinds = {};", False),
    # the fixed lists of a screen's kinds, in their one file
    ("main/session/columnstore.cpp", "QList<int> entryVisibleKinds() { return {0, 1, 2, 77}; }", False),
    ("main/session/columnstore.cpp", "QList<int> findSeekKinds() { return {1, 2, 16}; }", False),
    ("main/session/columnstore.cpp", "QList<int> otherKinds() { return {1, 2}; }", True),
    ("main/session/other.cpp", "QList<int> entryVisibleKinds() { return {0, 1, 2, 77}; }", True),
    # tests name kinds by number as their rows
    ("basedata/tests/store_test.cpp", "const QList<int> stockKinds{0, 1};", False),
]


def refused(path, line):
    with tempfile.TemporaryDirectory() as root:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full))
        with open(full, "w", encoding="utf-8") as f:
            f.write(line + "\n")
        run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        if run.returncode not in (0, 1):
            raise SystemExit("the check failed: " + run.stderr)
        return run.returncode == 1


def main():
    wrong = []
    for path, line, expected in CASES:
        got = refused(path, line)
        if got != expected:
            wrong.append("%s: %s: %s, expected %s" % (path, line, "refused" if got else "passed",
                                                       "refused" if expected else "passed"))
    for w in wrong:
        print(w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Finds bill kinds named by number outside their records.

A kind is declared by its record (bills/<kind>/kind.json): its number, constant and traits. Code and the
schema's SQL name a kind by its constant (bills::kSalesIssue) or ask for the kinds of a trait
(kv::KindTraits, "{kinds:sold}" in a schema script), so that a new kind of the same nature joins them by
its record alone. This lists each place that compares a kind with a number, lists kinds as numbers, or
keeps a private constant of a kind, and exits 1 when there is one. Tests, benches, the seed and demo
data (which name kinds by number as rows) and the records themselves are left out, and so are the fixed
lists of kinds that EXEMPT names (lists of which kinds a screen offers, not of a nature).

Usage: check-kind-numbers.py [ROOT]   (ROOT: the tree to look through, the repository by default)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KIND_LIST = r"\w*kinds\w*"
SKIP_DIRS = {"build", "build-asan", ".git", "tests", "testsupport", "bench", "seed", "demo"}
SOURCE = (".h", ".cpp", ".sql")

# a kind as the bills store it (ftrantype) or as code holds it (tranType)
KIND = r"\w*tran_?type\w*"
NUMBER = r"-?\d+\b"
PATTERNS = [
    # a.ftrantype = 3, ftrantype <> 0, tranType != 5
    re.compile(r"\b" + KIND + r"\s*(?:==|!=|<>|<=|>=|=|<|>)\s*" + NUMBER, re.I),
    # 3 == tranType
    re.compile(r"\b\d+\s*(?:==|!=|<>)\s*" + KIND + r"\b", re.I),
    # ftrantype IN (1, 2), ftrantype NOT IN (0)
    re.compile(r"\b" + KIND + r"\s+(?:not\s+)?in\s*\(\s*" + NUMBER, re.I),
    # a list of kinds given as numbers: kinds = {3}, stockKinds{0, 1}, kinds << 9, kinds.contains(9)
    re.compile(r"\b" + KIND_LIST + r"\s*(?:=?\s*\{|<<|\.contains\(|\.append\()\s*" + NUMBER, re.I),
    # a function that returns its kinds as numbers: QList<int> stockKinds() { return {0, 1}; }
    re.compile(r"\b" + KIND_LIST + r"\s*\([^()]*\)\s*(?:const\s*)?\{\s*return\s*(?:\w+(?:<\w+>)?\s*)?\{\s*"
               + NUMBER, re.I),
    # a list of integers where kinds go: QList<int>{11, 12} handed to a kinds parameter or member
    re.compile(r"\b" + KIND_LIST + r"\s*[:=(]\s*(?:\w+(?:<\w+>)?\s*)?\{\s*" + NUMBER, re.I),
]
# The only lists of kinds by number allowed: (file, the function or variable that holds the list).
EXEMPT = {
    ("main/session/columnstore.cpp", "entryVisibleKinds"),
    ("main/session/columnstore.cpp", "findSeekKinds"),
}
NAMED_LIST = re.compile(r"\b(" + KIND_LIST + r")\s*[\({=:]", re.I)
# a declaration with its default (int tranType = 0;) names no kind
DECLARATION = re.compile(r"\b(?:int|qint64|long|short)\s+" + KIND + r"\s*=\s*" + NUMBER + r"\s*[;,)]", re.I)


def kind_constants(root):
    names = set()
    bills = os.path.join(root, "bills")
    for folder in sorted(os.listdir(bills)) if os.path.isdir(bills) else []:
        for name in ("kind.json", "openingkind.json"):
            path = os.path.join(bills, folder, name)
            if os.path.isfile(path):
                m = re.search(r'"constant"\s*:\s*"(\w+)"', open(path, encoding="utf-8").read())
                if m:
                    names.add(m.group(1))
    return names


def exempt(rel, code):
    m = NAMED_LIST.search(code)
    return m is not None and (rel.replace(os.sep, "/"), m.group(1)) in EXEMPT


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else ROOT
    constants = kind_constants(root)
    # a private constant that shadows a kind's, or any constant of a kind by number
    private = re.compile(r"\bconstexpr\s+int\s+(k\w+)\s*=\s*\d+", re.I)
    found = []
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for f in sorted(files):
            if not f.endswith(SOURCE):
                continue
            path = os.path.join(top, f)
            rel = os.path.relpath(path, root)
            if rel.startswith("scripts" + os.sep):
                continue
            for n, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                code = line.split("//")[0] if f.endswith((".h", ".cpp")) else line.split("--")[0]
                code = DECLARATION.sub("", code)
                hit = any(p.search(code) for p in PATTERNS) and not exempt(rel, code)
                m = private.search(code)
                if m and (m.group(1) in constants or m.group(1).lower().endswith("kind")):
                    hit = True
                if hit:
                    found.append("%s:%d: %s" % (rel, n, line.strip()))
    for f in found:
        print(f)
    if found:
        print("\n%d place(s) name a bill kind by number: use the kind's constant or a trait of the records "
              "(common/stock/kindtraits.h)" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

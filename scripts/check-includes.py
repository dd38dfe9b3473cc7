#!/usr/bin/env python3
"""Looks for include circles in the source tree.

Three checks:
  1. files: a header or unit that reaches itself through its project includes;
  2. libraries: two targets whose sources include each other's headers (also through others);
  3. links: a circle in the targets' target_link_libraries.
A header that no target lists belongs to the target of its folder. Prints each circle found and
exits 1 when there is one; run from anywhere (the tree is this script's parent folder).
With two target names (check-includes.py vuskreportframe VuskSetup) it also says whether either
reaches the other through includes or links, and exits 1 when one does.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = {"build", ".git"}
SOURCE = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
COMMAND = re.compile(r"\b(add_library|add_executable|kv_add_test|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "DB", "GUI", "SCREEN",
            "SOURCES", "LIBS", "WIN32", "MACOSX_BUNDLE"}


def walk():
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in SKIP and not d.startswith("build")]
        for f in files:
            yield os.path.relpath(os.path.join(folder, f), ROOT)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def targets():
    """Target of each listed file, targets of each folder, link edges."""
    owner, by_folder, links = {}, {}, {}
    for path in walk():
        if os.path.basename(path) != "CMakeLists.txt":
            continue
        folder = os.path.dirname(path)
        text = re.sub(r"#[^\n]*", "", read(path))
        for cmd, args in COMMAND.findall(text):
            words = args.split()
            if not words:
                continue
            name, rest = words[0], [w for w in words[1:] if w not in KEYWORDS]
            if cmd == "target_link_libraries":
                links.setdefault(name, set()).update(w for w in rest if "::" not in w and "$" not in w)
                continue
            if cmd == "kv_add_test":
                rest = args.split("LIBS")[0].split()[1:]
                rest = [w for w in rest if w not in KEYWORDS]
                libs = args.split("LIBS")[1].split() if "LIBS" in args else []
                links.setdefault(name, set()).update(w for w in libs if "::" not in w)
            by_folder.setdefault(folder, []).append(name)
            for src in rest:
                if src.endswith(SOURCE):
                    owner[os.path.normpath(os.path.join(folder, src))] = name
    return owner, by_folder, links


def target_of(path, owner, by_folder):
    if path in owner:
        return owner[path]
    folder = os.path.dirname(path)
    while folder:
        if by_folder.get(folder):
            return by_folder[folder][0]
        folder = os.path.dirname(folder)
    return None


def circles(graph):
    """Strongly connected parts of more than one node (Tarjan), and nodes that reach themselves."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1 or v in graph.get(v, ()):
                found.append(sorted(part))

    sys.setrecursionlimit(100000)
    for v in list(graph):
        if v not in index:
            visit(v)
    return found


def reaches(graph, start, goal):
    seen, todo = set(), [start]
    while todo:
        for w in graph.get(todo.pop(), ()):
            if w == goal:
                return True
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return False


def main(args):
    files = [p for p in walk() if p.endswith(SOURCE)]
    known = set(files)
    includes = {}
    for path in files:
        here = os.path.dirname(path)
        edges = set()
        for name in INCLUDE.findall(read(path)):
            for candidate in (os.path.normpath(name), os.path.normpath(os.path.join(here, name))):
                if candidate in known:
                    edges.add(candidate)
                    break
        includes[path] = edges

    owner, by_folder, links = targets()
    libraries = {}
    for path, edges in includes.items():
        a = target_of(path, owner, by_folder)
        for inc in edges:
            b = target_of(inc, owner, by_folder)
            if a and b and a != b:
                libraries.setdefault(a, set()).add(b)

    bad = False
    for title, graph in (("file", includes), ("library (includes)", libraries), ("library (links)", links)):
        found = circles(graph)
        print(f"{title} circles: {len(found)} in {len(graph)} nodes")
        for part in found:
            bad = True
            print("  " + " <-> ".join(part))
    if len(args) == 2:
        for a, b in (args, args[::-1]):
            for title, graph in (("includes", libraries), ("links", links)):
                hit = reaches(graph, a, b)
                bad = bad or hit
                print(f"{a} reaches {b} through {title}: {'yes' if hit else 'no'}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
# No two units of common/, generator/ and setup/ depend on each other in a
# loop, by includes or by calls. A unit is a source file and its header
# (dos_file.cpp and dos_file.h); a header alone is a unit too.
#
# Includes: the compiler's own include tree (g++ -E -H) of every file gives
# the headers it includes directly. Calls: the symbols each object file of
# the build defines and uses (nm) give which unit calls into which.
#
#   dependency_loops_test.py --compiler CXX --nm NM --source DIR --objects DIR...
import argparse
import os
import subprocess
import sys

UNIT_DIRECTORIES = ["common", "generator", "setup"]



def unit_of(path, source):
    relative = os.path.relpath(os.path.realpath(path), source)
    directory, name = os.path.split(relative)
    if directory not in UNIT_DIRECTORIES:
        return None
    stem, extension = os.path.splitext(name)
    if extension not in (".h", ".cpp"):
        return None
    return directory + "/" + stem


def include_graph(compiler, source):
    graph = {}
    flags = ["-std=c++20"] + ["-I" + os.path.join(source, d) for d in UNIT_DIRECTORIES]
    for directory in UNIT_DIRECTORIES:
        for name in sorted(os.listdir(os.path.join(source, directory))):
            path = os.path.join(source, directory, name)
            unit = unit_of(path, source)
            if unit is None:
                continue
            language = "c++-header" if name.endswith(".h") else "c++"
            result = subprocess.run([compiler, *flags, "-x", language, "-E", "-H", "-o", os.devnull, path],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                sys.exit("cannot preprocess " + path + ":\n" + result.stderr)
            edges = graph.setdefault(unit, {})
            for line in result.stderr.splitlines():
                # ". file" is a direct include, ".. file" one of its includes.
                if not line.startswith(". "):
                    continue
                included = unit_of(line[2:].strip(), source)
                if included is not None and included != unit:
                    edges.setdefault(included, []).append(name + " includes " + os.path.basename(line[2:].strip()))
    return graph


def call_graph(nm, source, object_directories):
    defined, used = {}, {}
    for directory in object_directories:
        for root, _, names in os.walk(directory):
            for name in sorted(names):
                if not name.endswith(".cpp.o"):
                    continue
                stem = name[: -len(".cpp.o")]
                unit = None
                for candidate in UNIT_DIRECTORIES:
                    if os.path.exists(os.path.join(source, candidate, stem + ".cpp")) and \
                            os.sep + candidate + os.sep in root + os.sep:
                        unit = candidate + "/" + stem
                if unit is None or stem == "main":
                    continue
                result = subprocess.run([nm, "--demangle", os.path.join(root, name)], capture_output=True, text=True)
                if result.returncode != 0:
                    sys.exit("nm failed on " + name + ":\n" + result.stderr)
                for line in result.stdout.splitlines():
                    fields = line.split(None, 2) if not line.startswith(" ") else ["", *line.split(None, 1)]
                    if len(fields) < 3:
                        continue
                    kind, symbol = fields[1], fields[2]
                    if kind == "U":
                        used.setdefault(unit, set()).add(symbol)
                    elif kind in "TtWwVvDdBbRr" and kind.isupper() or kind in "WV":
                        defined.setdefault(symbol, set()).add(unit)
    graph = {}
    for unit, symbols in used.items():
        edges = graph.setdefault(unit, {})
        for symbol in sorted(symbols):
            for owner in defined.get(symbol, ()):
                if owner != unit:
                    edges.setdefault(owner, []).append(symbol)
    for owners in defined.values():
        for owner in owners:
            graph.setdefault(owner, {})
    return graph


def loops(graph):
    """The strongly connected components of more than one unit (Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for successor in graph.get(node, {}):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(frozenset(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def describe(kind, graph, component):
    lines = [kind + " loop: " + ", ".join(sorted(component))]
    for unit in sorted(component):
        for other, why in sorted(graph.get(unit, {}).items()):
            if other in component:
                lines.append("  " + unit + " -> " + other + ": " + "; ".join(why[:3]))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--objects", nargs="+", required=True)
    arguments = parser.parse_args()
    source = os.path.realpath(arguments.source)

    failures = []
    includes = include_graph(arguments.compiler, source)
    calls = call_graph(arguments.nm, source, arguments.objects)
    for kind, graph in (("include", includes), ("call", calls)):
        if sum(len(edges) for edges in graph.values()) == 0:
            failures.append("no " + kind + " between the units was found: the check saw nothing")
        found = loops(graph)
        for component in found:
            failures.append(describe(kind, graph, component))

    print("%d units, %d include and %d call dependencies" % (
        len(includes), sum(len(e) for e in includes.values()), sum(len(e) for e in calls.values())))
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

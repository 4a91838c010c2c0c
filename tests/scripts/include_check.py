#!/usr/bin/env python3
"""Keeps the source tree's layers one way.

Reads every `#include "..."` line of src/, quorvex/ and tools/, resolves it the way the compiler does (the
including file's folder first, then src/, quorvex/ and the repository's root) and fails on
  - an edge from one folder to another that the table below does not allow,
  - a Windows header included by a portable file (one without _win in its name),
  - a cycle of includes between folders or between files.
Each violation is printed as file:line and the edge. With --warn-only the violations are listed and the
status is still 0 (for a tree that is on its way to the layers).

Usage: include_check.py [--root DIR] [--warn-only]
"""
import argparse
import os
import re
import sys

# The folders of src/, lowest first, and the folders each may include besides its own.
LAYERS = [
    ("core", []),
    ("data", ["core"]),
    ("device", ["core"]),
    ("skin", ["core"]),
    ("widgets", ["skin", "core"]),
    ("keys", ["data", "device", "skin", "widgets", "core"]),
    ("macros", ["keys", "data", "device", "skin", "widgets", "core"]),
    ("profiles", ["macros", "keys", "data", "device", "skin", "widgets", "core"]),
    ("lighting", ["profiles", "macros", "keys", "data", "device", "skin", "widgets", "core"]),
    ("ui", ["lighting", "profiles", "macros", "keys", "data", "device", "skin", "widgets", "core"]),
    ("app", ["ui", "lighting", "profiles", "macros", "keys", "data", "device", "skin", "widgets", "core"]),
]
# The HID service library sees only the lowest folder; the tools are front ends over everything but the
# program's own window and start-up (and drive the virtual keyboard through the library's control client).
OTHERS = [
    ("quorvex", ["core"]),
    ("tools", ["lighting", "profiles", "macros", "keys", "data", "device", "skin", "widgets", "core", "quorvex"]),
]
# Files allowed more than their folder: the update dialog uses the skin and widget kit like every dialog;
# the key dialog's window holds the macro page, so that window (not the rest of keys) sits above macros.
EXCEPTIONS = [
    ("src/device/update_dialog_win.", ["skin", "widgets"]),
    ("src/keys/key_dialog_win.", ["macros"]),
]

# Headers of the Windows SDK (compared without regard to case).
WINDOWS_HEADERS = {
    "windows.h", "windowsx.h", "winbase.h", "windef.h", "winnt.h", "winuser.h", "wingdi.h", "winreg.h",
    "winerror.h", "winioctl.h", "winver.h", "winnls.h", "wincon.h", "winsvc.h", "winternl.h", "ntstatus.h",
    "commctrl.h", "commdlg.h", "cderr.h", "richedit.h", "uxtheme.h", "vssym32.h", "dwmapi.h", "imm.h",
    "shellapi.h", "shlobj.h", "shlobj_core.h", "shlwapi.h", "shobjidl.h", "shtypes.h", "knownfolders.h",
    "propkey.h", "propvarutil.h", "objbase.h", "objidl.h", "ole2.h", "oleauto.h", "olectl.h", "unknwn.h",
    "combaseapi.h", "initguid.h", "guiddef.h", "wtypes.h", "gdiplus.h", "wincodec.h", "d2d1.h", "dwrite.h",
    "hidsdi.h", "hidpi.h", "hidusage.h", "hidclass.h", "setupapi.h", "cfgmgr32.h", "devguid.h", "devpkey.h",
    "dbt.h", "sddl.h", "aclapi.h", "accctrl.h", "securitybaseapi.h", "wincrypt.h", "bcrypt.h", "tlhelp32.h",
    "psapi.h", "userenv.h", "wtsapi32.h", "lmcons.h", "mmsystem.h", "timeapi.h", "mmreg.h", "winsock2.h",
    "ws2tcpip.h", "iphlpapi.h", "processthreadsapi.h", "synchapi.h", "fileapi.h", "handleapi.h",
    "libloaderapi.h", "errhandlingapi.h", "sysinfoapi.h", "memoryapi.h", "heapapi.h", "versionhelpers.h",
    "powrprof.h", "tchar.h", "strsafe.h", "pathcch.h", "shellscalingapi.h", "winstring.h", "roapi.h",
}

SOURCE_DIRS = ["src", "quorvex", "tools"]
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE_ROOTS = ["src", "quorvex", ""]
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")


def allowed_table():
    table = {name: set(deps) for name, deps in LAYERS + OTHERS}
    return table


def node_of(rel):
    """The layer a repository path belongs to: src/<folder> by its folder, quorvex/ and tools/ as a whole."""
    parts = rel.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    return parts[0]


def source_files(root):
    for top in SOURCE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, target):
    """The repository path the compiler would open for `#include "target"` in `including`, or None."""
    for base in [os.path.dirname(including)] + INCLUDE_ROOTS:
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None  # a generated header (kv_version.h) or one from outside the tree


def read_lines(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def strongly_connected(graph):
    """Tarjan's components of a {node: set(nodes)} graph, each with more than one node or a self-edge."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        # Iterative, so that a long chain of includes cannot exhaust Python's recursion limit.
        work = [(v, iter(sorted(graph.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, children = work[-1]
            advanced = False
            for w in children:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == node:
                        break
                if len(component) > 1 or node in graph.get(node, ()):
                    found.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def shortest_path(graph, members, start, goal):
    """The shortest chain of folders from start to goal inside members, both ends included."""
    previous, queue = {start: None}, [start]
    for node in queue:
        if node == goal:
            path = []
            while node is not None:
                path.append(node)
                node = previous[node]
            return path[::-1]
        for nxt in sorted(graph.get(node, ())):
            if nxt in members and nxt not in previous:
                previous[nxt] = node
                queue.append(nxt)
    return None


def folder_cycles(members, graph, table):
    """One shortest cycle through each edge of the component that the table does not allow (every cycle
    holds one, the table being one way), each set of folders once."""
    cycles, seen = [], set()
    for a in sorted(members):
        for b in sorted(graph.get(a, ())):
            if b not in members or (a in table and b in table[a]):
                continue
            back = shortest_path(graph, members, b, a)
            cycle = [a] + back
            key = frozenset(cycle)
            if key not in seen:
                seen.add(key)
                cycles.append(cycle)
    return cycles


def check(root):
    """Every violation of the tree at root, as printable lines."""
    table = allowed_table()
    violations = []
    folder_graph, folder_sites, file_graph = {}, {}, {}
    for rel in source_files(root):
        portable = "_win" not in os.path.basename(rel)
        source = node_of(rel)
        if source not in table:
            violations.append("%s: folder %s is not in the layer table" % (rel, source))
        extra = set()
        above = None  # the exception's own place in the graph, above its folder
        for prefix, deps in EXCEPTIONS:
            if rel.startswith(prefix):
                extra.update(deps)
                above = prefix
        for number, line in enumerate(read_lines(root, rel), 1):
            angled = ANGLED.match(line)
            if angled and portable and angled.group(1).strip().lower() in WINDOWS_HEADERS:
                violations.append("%s:%d: Windows header <%s> in a portable file" % (rel, number, angled.group(1)))
                continue
            quoted = QUOTED.match(line)
            if not quoted:
                continue
            target = resolve(root, rel, quoted.group(1))
            if target is None:
                continue
            file_graph.setdefault(rel, set()).add(target)
            dest = node_of(target)
            if dest == source:
                continue
            node = above if above is not None and dest in extra else source
            folder_graph.setdefault(node, set()).add(dest)
            folder_sites.setdefault((node, dest), "%s:%d" % (rel, number))
            if source in table and dest not in table[source] and dest not in extra:
                violations.append('%s:%d: %s -> %s ("%s")' % (rel, number, source, dest, quoted.group(1)))
    for component in strongly_connected(folder_graph):
        for cycle in folder_cycles(set(component), folder_graph, table):
            steps = " -> ".join(cycle)
            sites = ", ".join(folder_sites[(a, b)] for a, b in zip(cycle, cycle[1:]))
            violations.append("cycle between folders: %s (%s)" % (steps, sites))
    for component in strongly_connected(file_graph):
        violations.append("cycle of includes: %s" % ", ".join(component))
    return violations


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))
    parser.add_argument("--warn-only", action="store_true", help="list the violations but end with status 0")
    args = parser.parse_args(argv)
    violations = check(args.root)
    for v in violations:
        print(v)
    if not violations:
        print("include check: every include follows the layers")
        return 0
    print("include check: %d violation%s%s" % (len(violations), "" if len(violations) == 1 else "s",
                                               " (listed only: --warn-only)" if args.warn_only else ""))
    return 0 if args.warn_only else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Checks the folder rules of the source tree's #include lines.

  1. src/platform and src/core include nothing above them.
  2. src/components/base includes only platform, core and base.
  3. Nothing under platform, core and components includes a window file.
  4. A family's folders include no other family's folders (model or window).
  5. Shared folders include no family's folder: the shared model folders
     (components/firmware, hierarchy, session, database, ...), the shared
     window code (ui, operator, firmware_window, web_browser) and the main
     window (the files directly in src). Only the registration files, which
     hold one row per family, name the families: components/families/ (the
     models) and Family_Windows.cpp/.h (the windows).
  6. The folders include one another without a cycle: no folder includes,
     directly or through others, a folder that includes it. A folder here is
     a top folder (components/<name>, core/<name>, ui/<name>, src/<name>, or
     the files directly in src, the main window); a family's feature folders
     inside it count as the family's folder. A cycle is told by the include
     that closes it, with the way round: of the folder includes in a tangle
     of cycles, the set made by the fewest include lines whose taking out
     leaves no cycle (closing_includes), each by its first include line.
  7. Every folder directly under src and src/components is known: a
     family's, or one of the shared folders named in SHARED below.

A family is found from its two folders: its model folder
src/components/<family>/ and its window folder src/<family>_window/ (with
the feature folders that are its own inside); a new family needs no edit
here. Both kinds of include are read, "..." and <...>, and resolved the way
the build resolves them: a quoted name against the including file's folder,
then the include roots src, src/core and src/components; a name in angle
brackets against the roots only (one that resolves to no project file, a
system or library header, is left alone). Prints one line for every include
that breaks a rule (and one for every unknown folder) and exits 1; exits 0
when there is none.

Usage: check_includes.py [repository root]
       check_includes.py --self-test   (the rules against a small made-up
                                        tree, and includes planted in a copy
                                        of the real one)
"""
import os
import re
import shutil
import sys

# The shared folders: directly under src/components, and directly under src
# (besides components, whose folders are listed in the first set). A folder
# named in neither and belonging to no family is refused (rule 7): a new
# shared folder is named here. "firmware" is shared although it has a
# window folder beside its model folder.
SHARED_COMPONENTS = {"base", "families", "firmware", "hierarchy", "session", "database", "sip", "operator_tools"}
SHARED_TOP = {"platform", "core", "components", "ui", "operator", "firmware_window", "web_browser"}


def families_of(src):
    """family -> (model folders under src/components, window folders under
    src): every name with both src/components/<name>/ and src/<name>_window/
    that is not a shared folder."""
    found = {}
    components = os.path.join(src, "components")
    if not os.path.isdir(components):
        return found
    for name in sorted(os.listdir(components)):
        if name in SHARED_COMPONENTS or not os.path.isdir(os.path.join(components, name)):
            continue
        if os.path.isdir(os.path.join(src, name + "_window")):
            found[name] = ([name], [name + "_window"])
    return found


def unknown_folders(src, families):
    """Rule 7: the folders directly under src and src/components that are
    neither a family's nor shared."""
    models = {m for ms, _ in families.values() for m in ms}
    windows = {w for _, ws in families.values() for w in ws}
    lines = []
    for name in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, name)) and name not in SHARED_TOP and name not in windows:
            lines.append(f"{name}/: a folder the include check does not know")
    components = os.path.join(src, "components")
    if os.path.isdir(components):
        for name in sorted(os.listdir(components)):
            if os.path.isdir(os.path.join(components, name)) and name not in SHARED_COMPONENTS and name not in models:
                lines.append(f"components/{name}/: a folder the include check does not know")
    return [line + " (a family has both components/<family>/ and <family>_window/; a shared folder is named "
            "in SHARED_COMPONENTS or SHARED_TOP of tools/check_includes.py)" for line in lines]


# The families of the tree being checked (families_of), set by problems().
FAMILIES = {}

# The files that register every family, one row each.
REGISTRATION_MODEL = "components/families/"
REGISTRATION_WINDOW = ("Family_Windows.cpp", "Family_Windows.h")

# Includes that break a rule today and are to be undone; each is
# "including file -> included file", relative to src. They take no part in
# the cycle rule either.
KNOWN = {
    # The automatic backup groups are the Kova family's; the configuration
    # file and the session reach them directly.
    "components/hierarchy/XML_Configuration_Object.cpp -> components/kova/backup/Backup_Groups.h",
    "components/session/Nms_Session.cpp -> components/kova/backup/Backup_Groups.h",
    # The alarm categories are the Kova family's code table.
    "operator/Alarm_Category_Modification_Window.h -> components/kova/Alarm_Category_Codes.h",
    # The batch update reads the main window's access rules: the main
    # window opens the firmware windows, so the two include each other.
    "firmware_window/Batch_Firmware_Update_Form.cpp -> Main_Window_Rules.h",
}

# A quoted include (group 1) or one in angle brackets (group 2).
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)', re.M)


def place(path):
    """The layer and family of a file (path relative to src)."""
    parts = path.split("/")
    if parts[0] in ("platform", "core"):
        return "core", None
    if path.startswith(REGISTRATION_MODEL):
        return "registration-model", None
    if path in REGISTRATION_WINDOW:
        return "registration-window", None
    if parts[0] == "components" and len(parts) > 2:
        if parts[1] == "base":
            return "base", None
        for family, (models, _) in FAMILIES.items():
            if parts[1] in models:
                return "model", family
        return "components", None
    for family, (_, windows) in FAMILIES.items():
        for window in windows:
            if path.startswith(window + "/"):
                return "window", family
    return "window-shared", None


def folder(path):
    """The top folder a file belongs to, for the cycle rule."""
    parts = path.split("/")
    if len(parts) == 1:
        return "(main window)"
    if parts[0] in ("components", "core", "ui") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


ROOTS = ("", "core", "components")


def resolve(src, including, name, quoted=True):
    for root in ((os.path.dirname(including),) if quoted else ()) + ROOTS:
        candidate = os.path.normpath(os.path.join(root, name))
        if os.path.isfile(os.path.join(src, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def rule(including, included):
    """Why the include breaks a folder rule, or None."""
    layer, family = place(including)
    to_layer, to_family = place(included)
    headless = ("core", "base", "model", "components", "registration-model")
    if layer == "core" and to_layer != "core":
        return "core includes upward"
    if layer == "base" and to_layer not in ("core", "base"):
        return "base includes upward"
    if layer in headless and to_layer not in headless:
        return "the model includes a window file"
    if layer == "model" and to_family and to_family != family:
        return "a family includes another family"
    if layer == "window" and to_layer == "window" and to_family != family:
        return "a window folder includes another family's window folder"
    if layer == "window" and to_layer == "model" and to_family != family:
        return "a window folder includes another family's model"
    if layer in ("components", "window-shared") and to_family:
        return "a shared folder includes a family's folder"
    return None


def strong_parts(graph):
    """Tarjan's strongly connected components, without recursion: node ->
    the root of its part."""
    index, low, part, stack, on_stack = {}, {}, {}, [], set()
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part[member] = node
                    if member == node:
                        break
    return part


def way(graph, start, goal):
    """The shortest way of folder includes from start to goal, or None."""
    came = {start: None}
    queue = [start]
    for node in queue:
        if node == goal:
            break
        for child in sorted(graph[node]):
            if child not in came:
                came[child] = node
                queue.append(child)
    if goal not in came:
        return None
    path = [goal]
    while came[path[-1]] is not None:
        path.append(came[path[-1]])
    return list(reversed(path))


# A part of the folder graph larger than this is cut by the quick rule of
# closing_includes; every part a few planted includes make is far smaller.
EXACT_PART = 16


def left_in_cycles(graph, edge):
    """How many folders are still in a cycle once edge is taken out."""
    a, b = edge
    rest = {n: graph[n] - ({b} if n == a else set()) for n in graph}
    part = strong_parts(rest)
    sizes = {}
    for root in part.values():
        sizes[root] = sizes.get(root, 0) + 1
    return sum(size for size in sizes.values() if size > 1)


def closing_includes(graph, lines):
    """The folder includes that close the cycles of graph: in each strongly
    connected part, the set of folder includes made by the fewest include
    lines (then the fewest folder includes, then the first by name) whose
    taking out leaves no cycle. That is the set of includes that go against
    the cheapest order of the part's folders, found over every order of
    them; a part of more than EXACT_PART folders is cut one folder include
    at a time instead, each time the one that leaves the fewest folders in a
    cycle (then the one made by the fewest include lines)."""
    part = strong_parts(graph)
    members = {}
    for node, root in part.items():
        members.setdefault(root, []).append(node)
    closing = set()
    for nodes in members.values():
        nodes.sort()
        if len(nodes) < 2:
            continue
        if len(nodes) > EXACT_PART:
            inside = {a: {b for b in graph[a] if b in nodes} for a in nodes}
            while True:
                sub = strong_parts(inside)
                cyclic = [(a, b) for a in inside for b in inside[a] if sub[a] == sub[b]]
                if not cyclic:
                    break
                a, b = min(cyclic, key=lambda ab: (left_in_cycles(inside, ab), len(lines[ab]), ab))
                inside[a].discard(b)
                closing.add((a, b))
            continue
        # best[placed] is the cheapest way to put the folders of placed
        # (a bit set) lowest: (include lines, folder includes, the folder
        # includes) of the ones that go from a lower folder to a higher one.
        index = {node: i for i, node in enumerate(nodes)}
        from_lower = [[(index[a], (a, b)) for a in nodes if b in graph[a]] for b in nodes]
        best = {0: (0, 0, ())}
        for placed in range(1 << len(nodes)):
            if placed not in best:
                continue
            weight, count, against = best[placed]
            for v in range(len(nodes)):
                if placed >> v & 1:
                    continue
                up = [edge for i, edge in from_lower[v] if placed >> i & 1]
                candidate = (weight + sum(len(lines[edge]) for edge in up), count + len(up),
                             tuple(sorted(against + tuple(up))))
                key = placed | 1 << v
                if key not in best or candidate < best[key]:
                    best[key] = candidate
        closing.update(best[(1 << len(nodes)) - 1][2])
    return closing


def cycles(edges):
    """One (including, included, way round) per folder include that closes
    cycles of folders (closing_includes), told by its first include line,
    with the way back through the folder includes that stay (or, when the
    way back needs another closing include, through any but itself)."""
    lines = {}
    for including, included in edges:
        a, b = folder(including), folder(included)
        if a != b:
            lines.setdefault((a, b), []).append((including, included))
    graph = {}
    for a, b in lines:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    closing = closing_includes(graph, lines)
    staying = {a: {b for b in graph[a] if (a, b) not in closing} for a in graph}
    found = []
    for a, b in sorted(closing):
        including, included = sorted(lines[(a, b)])[0]
        back = way(staying, b, a) or way({n: graph[n] - ({b} if n == a else set()) for n in graph}, b, a)
        found.append((including, included, [a] + back))
    return found


def problems(repository):
    src = os.path.join(repository, "src")
    FAMILIES.clear()
    FAMILIES.update(families_of(src))
    found = unknown_folders(src, FAMILIES)
    edges = []
    for dirpath, _, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            including = os.path.relpath(os.path.join(dirpath, file), src).replace(os.sep, "/")
            with open(os.path.join(dirpath, file), encoding="latin-1") as text:
                names = INCLUDE.findall(text.read())
            for quoted, angled in names:
                included = resolve(src, including, quoted or angled, quoted=bool(quoted))
                if included is None or including + " -> " + included in KNOWN:
                    continue
                why = rule(including, included)
                if why:
                    found.append(f"{including}: #include \"{included}\": {why}")
                else:
                    # An include already told takes no part in the cycles.
                    edges.append((including, included))
    for including, included, round_ in cycles(edges):
        found.append(f"{including}: #include \"{included}\": closes a cycle of folders: "
                     + " -> ".join(round_))
    return sorted(found)


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, "src", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a") as out:
            out.write(text)


def made_up_tree():
    """Each rule is found in a made-up tree, once for each include that
    breaks it, and allowed includes pass."""
    import tempfile
    files = {
        "core/stores/A.h": '#include "base/Unit.h"\n',                        # core upward
        "platform/P.cpp": '#include "settings/S.h"\n#include <QString>\n#include <vector>\n',  # allowed
        "core/settings/S.h": "",
        "components/base/Unit.h": '#include "hierarchy/Node.h"\n#include "settings/S.h"\n',  # base upward
        "components/hierarchy/Node.h": "",
        "components/hierarchy/Tree.cpp": '#include "kova/K.h"\n',          # shared model to a family
        "components/kova/K.cpp": '#include "ombrell/O.h"\n#include "firmware/F.h"\n',  # family to family
        "components/kova/tsa/T.cpp": '#include "kova/K.h"\n',          # a family's own feature
        "components/kova/K.h": '#include "kova/tsa/T.h"\n',            # and back: one folder
        "components/kova/tsa/T.h": "",
        "components/ombrell/O.h": "",
        "components/firmware/F.h": '#include "ui/widgets/B.h"\n',          # the model includes a window
        "components/families/Reg.cpp": '#include "kova/K.h"\n#include "ombrell/O.h"\n',  # allowed
        "ui/widgets/B.h": "",
        "kova_window/W.cpp": '#include "ombrell_window/V.h"\n#include "kova_window/tsa/X.h"\n',  # window to window
        "ombrell_window/M.cpp": '#include "kova/K.h"\n',                    # window to another family's model
        "ombrell_window/V.h": "",
        "kova_window/tsa/X.h": "",
        "kova_window/tsa/Y.cpp": '#include <X.h>\n',                       # angle: not the file's folder
        "ui/pictures/P.cpp": '#include "kova_window/W.h"\n',                 # shared ui to a family window
        "kova_window/W.h": "",
        "Main.cpp": '#include "kova_window/W.h"\n',                          # the main window to a family
        "Family_Windows.cpp": '#include "kova_window/W.h"\n#include "ombrell_window/V.h"\n',  # allowed
        "firmware_window/U.cpp": '#include "Main_Rules.h"\n',                # a cycle of two folders
        "Main_Rules.h": "",
        "Main_Tools.cpp": '#include "firmware_window/U.h"\n#include "firmware_window/U2.h"\n',
        "firmware_window/U.h": "",
        "firmware_window/U2.h": "",
        "operator/A.cpp": '#include "ui/widgets/D.h"\n',                     # a cycle of three folders
        "operator/A2.cpp": '#include "ui/widgets/D.h"\n',
        "operator/A3.cpp": '#include "ui/widgets/D.h"\n',                   # three lines: the way down
        "operator/A.h": "",
        "ui/widgets/D.h": '#include "ui/hierarchy/H.h"\n',
        "ui/widgets/D.cpp": '#include "ui/hierarchy/H.h"\n',
        "ui/hierarchy/H.h": '#include "operator/A.h"\n',                     # closes it
        "ui/widgets/E.cpp": '#include "operator/A.h"\n',                     # and a second cycle in it
        "components/database/C.cpp": '#include "operator/A.h"\n',           # told once, as a rule
        "operator/Angled.cpp": '#include <kova/K.h>\n#include <QWidget>\n',  # angle: a family, as the build finds it
        "components/zeta/Z.h": "",                                           # a family found by its folders
        "zeta_window/ZW.cpp": '#include "zeta/Z.h"\n',                       # its own model: allowed
        "components/hierarchy/Zeta.cpp": '#include "zeta/Z.h"\n',           # shared model to it
        "components/lonely/L.h": "",                                         # unknown folders
        "stray/S.cpp": "",
    }
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        found = problems(root)
    expected = [
        "Main.cpp: #include \"kova_window/W.h\": a shared folder includes a family's folder",
        "components/base/Unit.h: #include \"components/hierarchy/Node.h\": base includes upward",
        "components/database/C.cpp: #include \"operator/A.h\": the model includes a window file",
        "components/firmware/F.h: #include \"ui/widgets/B.h\": the model includes a window file",
        "components/hierarchy/Tree.cpp: #include \"components/kova/K.h\": a shared folder includes a family's folder",
        "components/hierarchy/Zeta.cpp: #include \"components/zeta/Z.h\": a shared folder includes a family's folder",
        "components/kova/K.cpp: #include \"components/ombrell/O.h\": a family includes another family",
        "components/lonely/: a folder the include check does not know",
        "core/stores/A.h: #include \"components/base/Unit.h\": core includes upward",
        "firmware_window/U.cpp: #include \"Main_Rules.h\": closes a cycle of folders: firmware_window -> "
        "(main window) -> firmware_window",
        "kova_window/W.cpp: #include \"ombrell_window/V.h\": a window folder includes another family's window folder",
        "ombrell_window/M.cpp: #include \"components/kova/K.h\": a window folder includes another family's model",
        "operator/Angled.cpp: #include \"components/kova/K.h\": a shared folder includes a family's folder",
        "stray/: a folder the include check does not know",
        "ui/hierarchy/H.h: #include \"operator/A.h\": closes a cycle of folders: ui/hierarchy -> operator -> "
        "ui/widgets -> ui/hierarchy",
        "ui/pictures/P.cpp: #include \"kova_window/W.h\": a shared folder includes a family's folder",
        "ui/widgets/E.cpp: #include \"operator/A.h\": closes a cycle of folders: ui/widgets -> operator -> ui/widgets",
    ]
    found = [line.split(" (a family has")[0] for line in found]
    if found != expected:
        print("self-test: the made-up tree gave", *found, "instead of", *expected, sep="\n  ")
        return False
    return True


# Includes planted in a copy of the real tree, each of which must be found,
# alone, on one line: (folder of the including file, folder of the included
# header, the include's form), both relative to src; the first source and
# the first header of each are used. "" is the main window.
PLANTED = [
    ("components/firmware", "components/kova", '"{}"'),
    ("components/hierarchy", "components/ombrell", '"{}"'),
    ("components/session", "components/cassedo_tallisar", '"{}"'),
    ("operator", "dunmore_lite_window", '"{}"'),
    ("operator", "components/kova", "<{}>"),
    ("", "components/kova", '"{}"'),
    ("", "ombrell_window", "<{}>"),
    ("firmware_window", "kova_window", '"{}"'),
    ("kova_window", "components/ombrell", "<{}>"),
    ("ui/widgets", "operator", '"{}"'),  # operator includes ui/widgets: a cycle
    ("ui/widgets", "kova_window", '"{}"'),  # a family's window, and a cycle
    ("components/hierarchy", "components/session", '"{}"'),  # the session includes hierarchy: a cycle
    # Several cycles at once (core/alarms reaches platform directly and
    # through other core folders): told once, by the planted include.
    ("platform", "core/alarms", '"{}"'),
]

# Folders planted in the copy, with the include and the line that must
# follow: a new family's two folders guarded as the others without an edit
# here, and a folder of no known kind.
PLANTED_FOLDERS = [
    ({"components/newfamily/New_Family.h": "", "newfamily_window/New_Window.cpp": '#include "newfamily/New_Family.h"\n',
      "operator/New_Use.cpp": '#include "newfamily/New_Family.h"\n'},
     'operator/New_Use.cpp: #include "components/newfamily/New_Family.h": a shared folder includes a family\'s folder'),
    ({"components/newthing/New_Thing.h": ""}, "components/newthing/: a folder the include check does not know"),
]


def first_file(src, sub, ending, prefix=""):
    names = sorted(n for n in os.listdir(os.path.join(src, sub))
                   if n.endswith(ending) and n.startswith(prefix))
    return (sub + "/" if sub else "") + names[0] if names else None


def planted(repository):
    """The real tree passes; each include planted in a copy of it gives
    exactly one line, about that include."""
    import tempfile
    src = os.path.join(repository, "src")
    if not os.path.isdir(src):
        return True  # no tree beside the script: the made-up one must do
    clean = problems(repository)
    if clean:
        print("self-test: the tree itself breaks the rules:", *clean, sep="\n  ")
        return False
    ok = True
    with tempfile.TemporaryDirectory() as root:
        copy = os.path.join(root, "src")
        shutil.copytree(src, copy)
        for source_folder, header_folder, form in PLANTED:
            file = first_file(copy, source_folder, ".cpp", "" if source_folder else "Main_Window")
            header = first_file(copy, header_folder, ".h")
            if not file or not header:
                print(f"self-test: no source in {source_folder!r} or no header in {header_folder!r}")
                ok = False
                continue
            line = "#include " + form.format(header.removeprefix("components/"))
            path = os.path.join(copy, file)
            with open(path, encoding="latin-1") as text:
                before = text.read()
            with open(path, "a", encoding="latin-1") as out:
                out.write("\n" + line + "\n")
            found = problems(root)
            with open(path, "w", encoding="latin-1") as out:
                out.write(before)
            if len(found) != 1 or not found[0].startswith(f'{file}: #include "{header}": '):
                print(f"self-test: {line} planted in {file} gave", *(found or ["nothing"]), sep="\n  ")
                ok = False
        for plant, expected in PLANTED_FOLDERS:
            write_tree(root, plant)
            found = [f.split(" (a family has")[0] for f in problems(root)]
            for name in plant:
                os.remove(os.path.join(copy, name))
                try:
                    os.removedirs(os.path.dirname(os.path.join(copy, name)))
                except OSError:
                    pass  # a folder of the tree
            if found != [expected]:
                print(f"self-test: the planted {', '.join(plant)} gave", *(found or ["nothing"]), sep="\n  ")
                ok = False
    return ok


def self_test():
    repository = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    return 0 if made_up_tree() and planted(repository) else 1


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    repository = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = problems(repository)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

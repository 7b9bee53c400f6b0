#!/usr/bin/env python3
"""Checks the folder rules of the source tree's #include lines.

  * src/platform and src/core include nothing above them; src/components/base
    includes only platform, core and base; nothing under platform, core and
    components includes a window file.
  * A family's folders include no other family's folders (model or window).
  * Shared folders include no family's folder: the shared model folders
    (components/firmware, hierarchy, session, database, ...), the shared
    window code (ui, operator, firmware_window, web_browser) and the main
    window (the files directly in src). Only the registration files, which
    hold one row per family, name the families: components/families/ (the
    models) and Family_Windows.cpp/.h (the windows).
  * The folders include one another without a cycle: no folder includes,
    directly or through others, a folder that includes it. A folder here is
    a top folder (components/<name>, core/<name>, ui/<name>, src/<name>, or
    the files directly in src, the main window); a family's feature folders
    inside it count as the family's folder.

A family's folders are its model folder src/components/<family>/ and its
window folder src/<family>_window/, each with the feature folders that are
its own inside (FAMILIES below). Includes are resolved the way the
build resolves them (the including file's folder, then src, src/core and
src/components). Prints every include that breaks a rule and exits 1; exits
0 when there is none.

Usage: check_includes.py [repository root]
       check_includes.py --self-test   (the rules against a small made-up
                                        tree, and includes planted in a copy
                                        of the real one)
"""
import os
import re
import shutil
import sys

# family -> (model folders under src/components, window folders under src)
FAMILIES = {
    "kova": (["kova"], ["kova_window"]),
    "cassedo_tallisar": (["cassedo_tallisar"], ["cassedo_tallisar_window"]),
    "dunmore_lite": (["dunmore_lite"], ["dunmore_lite_window"]),
    "ombrell": (["ombrell"], ["ombrell_window"]),
}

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

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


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


def resolve(src, including, name):
    for root in (os.path.dirname(including), "", "core", "components"):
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


def cycles(edges):
    """The includes that close a cycle of folders: those whose two folders
    lie in one strongly connected part of the folder graph."""
    graph = {}
    for including, included in edges:
        a, b = folder(including), folder(included)
        if a != b:
            graph.setdefault(a, set()).add(b)
            graph.setdefault(b, set())
    # Tarjan's strongly connected components, without recursion.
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
    return [(including, included) for including, included in edges
            if folder(including) != folder(included) and part[folder(including)] == part[folder(included)]]


def problems(repository):
    src = os.path.join(repository, "src")
    found = []
    edges = []
    for dirpath, _, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            including = os.path.relpath(os.path.join(dirpath, file), src).replace(os.sep, "/")
            with open(os.path.join(dirpath, file), encoding="latin-1") as text:
                names = INCLUDE.findall(text.read())
            for name in names:
                included = resolve(src, including, name)
                if included is None or including + " -> " + included in KNOWN:
                    continue
                edges.append((including, included))
                why = rule(including, included)
                if why:
                    found.append(f"{including}: #include \"{included}\": {why}")
    for including, included in cycles(edges):
        found.append(f"{including}: #include \"{included}\": {folder(including)} and {folder(included)} "
                     "include each other")
    return sorted(found)


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, "src", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a") as out:
            out.write(text)


def made_up_tree():
    """Each rule is found in a made-up tree, and allowed includes pass."""
    import tempfile
    files = {
        "core/stores/A.h": '#include "base/Unit.h"\n',                        # core upward
        "platform/P.cpp": '#include "settings/S.h"\n',                       # allowed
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
        "ui/pictures/P.cpp": '#include "kova_window/W.h"\n',                 # shared ui to a family window
        "kova_window/W.h": "",
        "Main.cpp": '#include "kova_window/W.h"\n',                          # the main window to a family
        "Family_Windows.cpp": '#include "kova_window/W.h"\n#include "ombrell_window/V.h"\n',  # allowed
        "firmware_window/U.cpp": '#include "Main_Rules.h"\n',                # a cycle of two folders
        "Main_Rules.h": "",
        "Main_Tools.cpp": '#include "firmware_window/U.h"\n',
        "firmware_window/U.h": "",
        "operator/A.cpp": '#include "sip/B.h"\n',                            # a cycle of three folders
        "components/sip/B.h": '#include "database/C.h"\n',
        "components/database/C.h": '#include "ui/widgets/B.h"\n',            # (also the model to a window)
        "ui/widgets/D.cpp": '#include "operator/A.h"\n',
        "operator/A.h": "",
    }
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        found = [line.split(":")[0] for line in problems(root)]
    expected = ["Main.cpp", "Main_Tools.cpp", "components/base/Unit.h", "components/database/C.h",
        "components/database/C.h", "components/firmware/F.h", "components/hierarchy/Tree.cpp",
        "components/kova/K.cpp", "components/sip/B.h", "core/stores/A.h", "firmware_window/U.cpp",
        "kova_window/W.cpp", "ombrell_window/M.cpp", "operator/A.cpp", "ui/pictures/P.cpp", "ui/widgets/D.cpp"]
    if found != expected:
        print("self-test: found", found, "expected", expected)
        return False
    return True


# Includes planted in a copy of the real tree, each of which must be found:
# (folder of the including file, folder of the included header), both
# relative to src; the first source and the first header of each are used.
# "" is the main window.
PLANTED = [
    ("components/firmware", "components/kova"),
    ("components/hierarchy", "components/ombrell"),
    ("components/session", "components/cassedo_tallisar"),
    ("operator", "dunmore_lite_window"),
    ("", "components/kova"),
    ("", "ombrell_window"),
    ("firmware_window", "kova_window"),
    ("ui/widgets", "operator"),  # operator includes ui/widgets: a cycle
]


def first_file(src, sub, ending, prefix=""):
    names = sorted(n for n in os.listdir(os.path.join(src, sub))
                   if n.endswith(ending) and n.startswith(prefix))
    return (sub + "/" if sub else "") + names[0] if names else None


def planted(repository):
    """The real tree passes; each include planted in a copy of it is found."""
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
        for source_folder, header_folder in PLANTED:
            file = first_file(copy, source_folder, ".cpp", "" if source_folder else "Main_Window")
            header = first_file(copy, header_folder, ".h")
            if not file or not header:
                print(f"self-test: no source in {source_folder!r} or no header in {header_folder!r}")
                ok = False
                continue
            line = f'#include "{header.removeprefix("components/")}"'
            path = os.path.join(copy, file)
            with open(path, encoding="latin-1") as text:
                before = text.read()
            with open(path, "a", encoding="latin-1") as out:
                out.write("\n" + line + "\n")
            found = problems(root)
            with open(path, "w", encoding="latin-1") as out:
                out.write(before)
            if not any(f.startswith(file + ":") for f in found):
                print(f"self-test: {line} planted in {file} was let through")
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

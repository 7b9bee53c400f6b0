#!/usr/bin/env python3
"""Checks the folder rules of the source tree's #include lines.

  * src/platform and src/core include nothing above them; src/components/base
    includes only platform, core and base; nothing under platform, core and
    components includes a window file.
  * A family's folders include no other family's folders (model or window),
    and the shared window code in src/ui includes no family's window folder.

A family's folders are its model folder src/components/<family>/ and its
window folder src/<family>_window/, each with the feature folders that are
its own inside (FAMILIES below). Includes are resolved the way the
build resolves them (the including file's folder, then src, src/core and
src/components). Prints every include that breaks a rule and exits 1; exits
0 when there is none.

Usage: check_includes.py [repository root]
       check_includes.py --self-test   (the rules against a small made-up tree)
"""
import os
import re
import sys

# family -> (model folders under src/components, window folders under src)
FAMILIES = {
    "kova": (["kova"], ["kova_window"]),
    "cassedo_tallisar": (["cassedo_tallisar"], ["cassedo_tallisar_window"]),
    "dunmore_lite": (["dunmore_lite"], ["dunmore_lite_window"]),
    "ombrell": (["ombrell"], ["ombrell_window"]),
}

# Includes that break a rule today and are to be undone; each is
# "including file -> included file", relative to src.
KNOWN = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def place(path):
    """The layer and family of a file (path relative to src)."""
    parts = path.split("/")
    if parts[0] in ("platform", "core"):
        return "core", None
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


def resolve(src, including, name):
    for root in (os.path.dirname(including), "", "core", "components"):
        candidate = os.path.normpath(os.path.join(root, name))
        if os.path.isfile(os.path.join(src, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def problems(repository):
    src = os.path.join(repository, "src")
    found = []
    for folder, _, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            including = os.path.relpath(os.path.join(folder, file), src).replace(os.sep, "/")
            with open(os.path.join(folder, file), encoding="latin-1") as text:
                names = INCLUDE.findall(text.read())
            layer, family = place(including)
            for name in names:
                included = resolve(src, including, name)
                if included is None:
                    continue
                to_layer, to_family = place(included)
                why = None
                if layer == "core" and to_layer != "core":
                    why = "core includes upward"
                elif layer == "base" and to_layer not in ("core", "base"):
                    why = "base includes upward"
                elif layer in ("model", "components") and to_layer in ("window", "window-shared"):
                    why = "the model includes a window file"
                elif layer == "model" and to_family and to_family != family:
                    why = "a family includes another family"
                elif layer == "window" and to_layer == "window" and to_family != family:
                    why = "a window folder includes another family's window folder"
                elif layer == "window" and to_layer == "model" and to_family != family:
                    why = "a window folder includes another family's model"
                elif including.startswith("ui/") and layer == "window-shared" and to_layer == "window":
                    why = "the shared window code includes a family's window folder"
                if why and including + " -> " + included not in KNOWN:
                    found.append(f"{including}: #include \"{name}\": {why}")
    return sorted(found)


def self_test():
    """Each rule is found in a made-up tree, and allowed includes pass."""
    import tempfile
    files = {
        "core/stores/A.h": '#include "base/Unit.h"\n',                        # core upward
        "platform/P.cpp": '#include "settings/S.h"\n',                       # allowed
        "core/settings/S.h": "",
        "components/base/Unit.h": '#include "hierarchy/Node.h"\n#include "settings/S.h"\n',  # base upward
        "components/hierarchy/Node.h": "",
        "components/kova/K.cpp": '#include "ombrell/O.h"\n#include "firmware/F.h"\n',  # family to family
        "components/kova/tsa/T.cpp": '#include "kova/K.h"\n',          # a family's own feature
        "components/kova/K.h": "",
        "components/ombrell/O.h": "",
        "components/firmware/F.h": '#include "ui/widgets/B.h"\n',          # the model includes a window
        "ui/widgets/B.h": "",
        "kova_window/W.cpp": '#include "ombrell_window/V.h"\n#include "kova_window/tsa/X.h"\n',  # window to window
        "ombrell_window/M.cpp": '#include "kova/K.h"\n',                    # window to another family's model
        "ombrell_window/V.h": "",
        "kova_window/tsa/X.h": "",
        "ui/pictures/P.cpp": '#include "kova_window/W.h"\n',                 # shared ui to a family window
        "kova_window/W.h": "",
        "Main.cpp": '#include "kova_window/W.h"\n',                          # the main window may
    }
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = os.path.join(root, "src", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(text)
        found = [line.split(":")[0] for line in problems(root)]
    expected = ["components/base/Unit.h", "components/firmware/F.h", "components/kova/K.cpp", "core/stores/A.h",
        "kova_window/W.cpp", "ombrell_window/M.cpp", "ui/pictures/P.cpp"]
    if found != expected:
        print("self-test: found", found, "expected", expected)
        return 1
    return 0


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

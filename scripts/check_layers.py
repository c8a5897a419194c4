#!/usr/bin/env python3
"""Fails when a source includes a folder its layer must not reach.

Usage: check_layers.py [source root]

Every `#include "..."` is written from the project root ("core/CharString.h"). The folder of
the including file and the folder of the included file are looked up in RULES (the longest
listed prefix wins); the include is allowed when both are the same rule or the included one is
in the including one's list. Processor intrinsics headers (<immintrin.h> and the like) are
included by the vector layer's folder only, so that every other source builds for any
processor. Each finding prints as "file:line: ..." and the exit status is 1.
"""

import os
import re
import sys

# folder: the folders it may include besides its own. "x+" stands for x and everything x may
# include; "*" for anything. A folder not listed takes the rule of its nearest listed parent.
RULES = {
    "platform": "",
    "core": "platform",
    "serialization": "core+",
    "math": "serialization+",
    "datamodel": "math+",
    "audio/dsp": "datamodel+",
    # The product's signal processing uses nothing of the framework.
    "product/dsp": "",
    "product/engines/include": "",
    "product/engines/common": "product/dsp",
    "product/engines/vocoder": "product/engines/common+ product/engines/include",
    "product/engines/synth/shared": "product/engines/common+",
    "product/engines/synth/analysis": "product/engines/synth/shared+",
    "product/engines/synth/content": "product/engines/synth/analysis+",
    "product/engines/synth/modulators": "product/engines/synth/content+",
    "product/engines/synth/voice": "product/engines/synth/modulators+",
    "product/engines/synth": "product/engines/synth/voice+ product/engines/include",
    # Above the engines, only their flat interfaces (and the vector layer's denormal scope), and
    # the engines' dependency-free helpers such as the 15-bit generator.
    "product/filter": "audio/dsp+ product/engines/include product/engines/common product/dsp",
    "plugin": "product/filter+",
    "gui/graphics": "core+",
    "gui/windowing": "gui/graphics+",
    "gui/layout": "gui/windowing+",
    "gui/lightwidgets": "gui/windowing+",
    "appengine": "gui/layout+ gui/lightwidgets+ datamodel+",
    "widgets": "appengine+",
    "scripting": "appengine+",
    "plugin/gui": "widgets+ plugin+",
    "plugin-host": "appengine+ plugin+",
    # The format adapters reach the product only through the plug-in core.
    "adapters": "plugin plugin/gui audio/dsp+ gui/windowing+",
    "tests": "*",
    "bench": "*",
    "tools": "*",
    "testing": "*",
    "scripts": "*",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".inc", ".mm")
# An include, or a macro naming a file that is included through it (the vector kernels).
INCLUDE = re.compile(r'^\s*#\s*(?:include|define\s+\w+)\s+"([^"]+)"')
# The x86 intrinsics headers (immintrin.h, emmintrin.h, x86intrin.h, ...) and the processor query.
INTRINSICS = re.compile(r"^\s*#\s*include\s*<(\w*intrin\.h|cpuid\.h)>")
INTRINSICS_HOME = "product/dsp/simd"


def rule_of(folder):
    """The listed folder whose rule applies to `folder`, or None."""
    while folder:
        if folder in RULES:
            return folder
        folder = os.path.dirname(folder)
    return None


def allowed(rule, seen=None):
    """The rules `rule` may include, "*" for anything."""
    seen = set() if seen is None else seen
    result = set()
    for item in RULES[rule].split():
        if item == "*":
            return {"*"}
        name = item.rstrip("+")
        if name not in RULES:
            raise SystemExit(f"check_layers.py: rule of {rule} names unknown folder {name}")
        result.add(name)
        if item.endswith("+") and name not in seen:
            seen.add(name)
            result |= allowed(name, seen)
    return result


def sources(root):
    for folder, dirs, files in os.walk(root):
        # Hidden folders and build trees (a CMake cache, or the presets' build/) hold no sources;
        # the checks' own fixtures break the rules on purpose.
        dirs[:] = sorted(
            d
            for d in dirs
            if not d.startswith(".")
            and d not in ("fixture", "fixtures")
            and not (folder == root and d == "build")
            and not os.path.isfile(os.path.join(folder, d, "CMakeCache.txt"))
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def check_file(root, path, findings):
    own = rule_of(os.path.dirname(path))
    if own is None:
        findings.append(f"{path}:1: folder {os.path.dirname(path) or '.'} has no layer rule")
        return
    reach = allowed(own)
    intrinsics_allowed = os.path.dirname(path) == INTRINSICS_HOME or path.startswith(INTRINSICS_HOME + "/")
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            header = INTRINSICS.match(line)
            if header and not intrinsics_allowed:
                findings.append(
                    f"{path}:{number}: includes <{header.group(1)}>; only {INTRINSICS_HOME} uses processor intrinsics"
                )
            if "*" in reach:
                continue
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if os.path.isfile(os.path.join(root, target)) and "/" in target:
                theirs = rule_of(os.path.dirname(target))
                if theirs is None:
                    findings.append(f"{path}:{number}: includes {target}, a folder with no layer rule")
                elif theirs != own and theirs not in reach:
                    findings.append(f"{path}:{number}: {own} must not include {target} ({theirs})")
            elif "/" in target and os.path.isfile(os.path.join(root, os.path.dirname(path), target)):
                findings.append(f"{path}:{number}: include {target} is not a path from the project root")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    findings = []
    for path in sources(root):
        check_file(root, path, findings)
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} include(s) break the layer order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

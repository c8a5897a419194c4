#!/usr/bin/env python3
"""Fails when a source includes, or a library links, a folder its layer must not reach.

Usage: check_layers.py [source root]
       check_layers.py --link-line <build folder> <output>...

Every `#include "..."` is written from the project root ("core/CharString.h"). The folder of
the including file and the folder of the included file are looked up in RULES (the longest
listed prefix wins); the include is allowed when both are the same rule or the included one is
in the including one's list. Link dependencies are held to the same rules: a target's folder is
the folder of the CMakeLists.txt that declares it, and every project target it names in
wexel_library DEPS, wexel_plugin_module DEPS/WHOLE or target_link_libraries must be in reach
(libraries from outside the project are not looked at). Processor intrinsics headers
(<immintrin.h> and the like) are included by the vector layer's folder only, so that every other
source builds for any processor. Each finding prints as "file:line: ..." and the exit status is 1.

With --link-line, the outputs' link lines in a Ninja build (build.ninja) are held to the rule of
the folder each output is built in: every library of the build tree they link (its folder there
is its source folder) must be in reach, however it came onto the line. Exit status 77 when the
build folder holds no build.ninja.
"""

import os
import re
import sys

# folder: the folders it may include besides its own. "x+" stands for x and everything x may
# include; "*" for anything. A folder not listed takes the rule of its nearest listed parent.
RULES = {
    "platform": "",
    # Our own small layers in place of plug-in SDKs.
    "platform/vst2": "platform",
    "platform/aax": "platform",
    "platform/aax/module": "platform/aax",
    # The VST3 SDK subset, compiled from where Debian installs it.
    "platform/vst3": "platform",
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
    # Both engines as one library, the one the product filter links.
    "product/engines": "product/engines/vocoder+ product/engines/synth+",
    # Above the engines, only their flat interfaces (and the vector layer's denormal scope), and
    # the engines' dependency-free helpers such as the 15-bit generator.
    "product/filter": "audio/dsp+ product/folders product/engines product/engines/include product/engines/common "
    "product/dsp",
    # The product's data folders, on the platform layer only: the cache creator tool uses them.
    "product/folders": "platform",
    # The upgrade check, which loads its transport (the HTTPS client only it uses) as a module.
    "product/upgrade": "platform",
    # Skin actions of the product over its filter's engines.
    "product/actions": "appengine/document+ product/filter+",
    # The plug-in core knows no product: it declares the hooks that product/hooks defines.
    "plugin": "audio/dsp+",
    "gui/graphics": "core+",
    "gui/windowing": "gui/graphics+",
    "gui/layout": "gui/windowing+",
    "gui/lightwidgets": "gui/windowing+",
    "gui/controls": "gui/layout+ gui/lightwidgets+",
    "gui/dialogs": "gui/controls+",
    # The skin engine, one rule per folder: the skin document (with the skin model) and the model
    # factory hold no GUI; from the skin UI on, skins become widgets.
    "appengine/document": "datamodel+",
    "appengine/model": "appengine/document+",
    "appengine/skinui/actions": "appengine/model+ gui/dialogs+",
    "appengine/skinui/dialogs": "appengine/skinui/actions+",
    "appengine/skinui/attributes": "appengine/model+ gui/layout+",
    # The elements handler and what its placement reads; the element creators over it; the load
    # (factory, skin widget, nested skins) over all: the skin UI's folder is the whole of it.
    "appengine/skinui/handler": "appengine/skinui/attributes+ appengine/skinui/actions+",
    "appengine/skinui/elements": "appengine/skinui/handler+ appengine/skinui/dialogs+",
    "appengine/skinui/load": "appengine/skinui/elements+",
    "appengine/skinui": "appengine/skinui/load+",
    # The parameter controls, room by room: the bindings under everything, the elements over all.
    "widgets/controls/bindings": "appengine/skinui+",
    "widgets/controls/native": "widgets/controls/bindings+",
    "widgets/controls/input": "widgets/controls/native+",
    "widgets/controls/images": "widgets/controls/input+",
    "widgets/controls/text": "widgets/controls/input+",
    "widgets/controls/elements": "widgets/controls/images+ widgets/controls/text+",
    "widgets/controls": "widgets/controls/elements+",
    "widgets/display": "widgets/controls+",
    "widgets/opengl": "widgets/display+",
    "scripting": "appengine/skinui+",
    # The plug-in's live values in skin models; model actions run as the window loop's function
    # commands.
    "plugin/model": "appengine/model+ plugin+ gui/windowing",
    # Editor skins run scripts confined to the folders the editor gives.
    "plugin/gui": "widgets/opengl+ plugin+ plugin/model+ scripting",
    # The slot renames its plug-in in the string fine-edit dialog of the parameter controls.
    "plugin-host": "widgets/controls+ plugin+",
    "plugin-host/vst2": "plugin-host+ platform/vst2",
    "plugin-host/vst3": "plugin-host+ platform/vst3",
    # The product's definitions of the core's hooks (and of the editor's, beside them): above both
    # the product filter and the plug-in core with its GUI, linked by each deliverable.
    "product/hooks": "plugin/gui+ product/filter+",
    # The product's own views, native custom widgets that show the filter's own value types (notes,
    # freeze buffers).
    "product/views": "appengine/skinui+ product/filter+",
    # The product's editor hook, with the upgrade link it shows, the views it registers, the hosting
    # actions it offers and the two hosts whose slot values those actions load.
    "product/hooks/gui": "product/hooks+ product/upgrade+ product/views+ plugin-host+ plugin-host/vst2+ plugin-host/vst3+",
    # The format adapters reach the product only through the plug-in core.
    "adapters": "plugin plugin/gui audio/dsp+ gui/windowing+",
    "adapters/vst3": "adapters+ platform/vst3",
    # The VST3 deliverable: the adapter and the product's hooks in one module.
    "adapters/vst3/module": "adapters/vst3+ product/hooks+ product/hooks/gui+",
    "adapters/vst2": "adapters+ platform/vst2",
    # The VST2 deliverables: the adapter and the product's hooks in one module per build.
    "adapters/vst2/module": "adapters/vst2+ product/hooks+ product/hooks/gui+",
    "adapters/aax": "adapters+ platform/aax",
    # The AAX deliverable: the adapter, our layer's entry points and the product's hooks.
    "adapters/aax/module": "adapters/aax+ product/hooks+ product/hooks/gui+ platform/aax/module",
    "tests": "*",
    "bench": "*",
    "tools": "*",
    # The cache creator tool uses the synthesizer engine and no framework.
    "tools/cache-creator": "product/engines/synth+ product/engines/include product/folders+",
    "testing": "*",
    "scripts": "*",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".inc", ".mm")
# An include, or a macro naming a file that is included through it (the vector kernels).
INCLUDE = re.compile(r'^\s*#\s*(?:include|define\s+\w+)\s+"([^"]+)"')
# The x86 intrinsics headers (immintrin.h, emmintrin.h, x86intrin.h, ...) and the processor query.
INTRINSICS = re.compile(r"^\s*#\s*include\s*<(\w*intrin\.h|cpuid\.h)>")
INTRINSICS_HOME = "product/dsp/simd"

CMAKE_LIST = "CMakeLists.txt"
# Commands that declare a target, and those whose arguments name what a target links.
DECLARE = ("add_library", "add_executable", "wexel_library", "wexel_plugin_module")
LINK_KEYWORDS = {"wexel_library": ("DEPS",), "wexel_plugin_module": ("DEPS", "WHOLE")}
ARGUMENT_KEYWORDS = {"REGISTERS", "DEPS", "SOURCES", "WHOLE", "EXPORTS"}
# Target names inside an argument, also inside generator expressions ("$<LINK_LIBRARY:...,x>").
NAME_IN_ARGUMENT = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.+-]*")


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
            if name.endswith(SOURCE_SUFFIXES) or name == CMAKE_LIST:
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


def cmake_calls(text):
    """(command in lower case, line, arguments) of every command call of a CMake file; comments
    are skipped, quoted arguments lose their quotes, parentheses inside a call separate words."""
    calls = []
    i, n, line = 0, len(text), 1
    command = re.compile(r"([A-Za-z_]\w*)[ \t]*\(")
    while i < n:
        c = text[i]
        if c == "#":
            bracket = text.startswith("#[[", i)
            end = text.find("]]" if bracket else "\n", i)
            end = n if end < 0 else end + (2 if bracket else 0)
            line += text.count("\n", i, end)
            i = end
            continue
        match = command.match(text, i)
        if match and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            first = line
            arguments, i, line = call_arguments(text, match.end(), line)
            calls.append((match.group(1).lower(), first, arguments))
            continue
        if c == "\n":
            line += 1
        i += 1
    return calls


def call_arguments(text, i, line):
    """The arguments of a call whose "(" ends before i, the offset past its ")" and the line there."""
    arguments, word, depth, n = [], "", 1, len(text)
    while i < n and depth:
        c = text[i]
        if c == '"':
            end = i + 1
            while end < n and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            word += text[i + 1:end]
            line += text.count("\n", i, end)
            i = end + 1
            continue
        if c == "#" and not word:
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if c in "() \t\r\n":
            if word:
                arguments.append(word)
                word = ""
            depth += {"(": 1, ")": -1}.get(c, 0)
            line += c == "\n"
        else:
            word += c
        i += 1
    if word:
        arguments.append(word)
    return arguments, i, line


def cmake_targets(root, lists):
    """Every target the project declares, with the folder of the file that declares it."""
    targets = {}
    for path in lists:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            calls = cmake_calls(f.read())
        for command, _, arguments in calls:
            if command not in DECLARE or not arguments or "IMPORTED" in arguments:
                continue
            targets[arguments[0]] = os.path.dirname(path)
            if command == "wexel_library":
                # The archive of a library that registers at load (see cmake/Wexel.cmake).
                targets[arguments[0] + "_archive"] = os.path.dirname(path)
    return targets


def linked_names(command, arguments):
    """The words of a call that can name a linked target."""
    if command == "target_link_libraries":
        return arguments[1:]
    keywords = LINK_KEYWORDS.get(command)
    if keywords is None:
        return []
    names, taking = [], False
    for argument in arguments[1:]:
        if argument in ARGUMENT_KEYWORDS:
            taking = argument in keywords
        elif taking:
            names.append(argument)
    return names


def check_links(root, path, targets, findings):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        calls = cmake_calls(f.read())
    for command, number, arguments in calls:
        names = linked_names(command, arguments)
        if not names:
            continue
        folder = targets.get(arguments[0], os.path.dirname(path))
        own = rule_of(folder)
        if own is None:
            findings.append(f"{path}:{number}: folder {folder or '.'} has no layer rule")
            continue
        reach = allowed(own)
        if "*" in reach:
            continue
        for argument in names:
            for name in NAME_IN_ARGUMENT.findall(argument):
                if name not in targets or name == arguments[0]:
                    continue
                theirs = rule_of(targets[name])
                if theirs is None:
                    findings.append(f"{path}:{number}: links {name}, from a folder with no layer rule")
                elif theirs != own and theirs not in reach:
                    findings.append(f"{path}:{number}: {own} must not link {name} ({theirs})")


def link_line_libraries(build_dir, output):
    """The libraries of the build tree on the link line of output, or None when it has none."""
    with open(os.path.join(build_dir, "build.ninja"), encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for k, line in enumerate(lines):
        if line.startswith(f"build {output}:"):
            for variable in lines[k + 1:]:
                if not variable.startswith(" "):
                    break
                name, _, value = variable.strip().partition(" = ")
                if name == "LINK_LIBRARIES":
                    return [item for item in value.split()
                            if item.endswith((".a", ".so")) and not item.startswith(("/", "-", "$"))]
    return None


def check_link_line(build_dir, output, findings):
    libraries = link_line_libraries(build_dir, output)
    if libraries is None:
        findings.append(f"build.ninja: {output} is not linked there")
        return
    own = rule_of(os.path.dirname(output))
    reach = allowed(own) if own else set()
    for library in libraries:
        theirs = rule_of(os.path.dirname(library))
        if "*" not in reach and theirs != own and theirs not in reach:
            findings.append(f"build.ninja: {own} must not link {library} ({theirs})")


def main():
    findings = []
    if sys.argv[1:2] == ["--link-line"]:
        build_dir = sys.argv[2]
        if not os.path.isfile(os.path.join(build_dir, "build.ninja")):
            print(f"check_layers.py: {build_dir} holds no build.ninja")
            return 77
        for output in sys.argv[3:]:
            check_link_line(build_dir, output, findings)
        for finding in findings:
            print(finding)
        return 1 if findings else 0
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    paths = list(sources(root))
    lists = [path for path in paths if os.path.basename(path) == CMAKE_LIST]
    for path in paths:
        if path not in lists:
            check_file(root, path, findings)
    targets = cmake_targets(root, lists)
    for path in lists:
        check_links(root, path, targets, findings)
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} include(s) or link(s) break the layer order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

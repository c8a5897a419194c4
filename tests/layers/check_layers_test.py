#!/usr/bin/env python3
"""The layer check finds exactly the wrong includes and link dependencies of a small tree
(fixture/) and no others."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "scripts")
CHECK = os.path.join(SCRIPTS, "check_layers.py")

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, SCRIPTS)
import check_expect  # noqa: E402

EXPECTED = [
    # Downward only, along the framework's order.
    "core/Text.h:1: core must not include datamodel/Model.h (datamodel)",
    # The product's signal processing stays free of the framework.
    "product/dsp/Graph.h:1: product/dsp must not include core/Text.h (core)",
    # Inside the synthesizer, also through a macro naming the file.
    "product/engines/synth/shared/Math.h:1: product/engines/synth/shared must not include "
    "product/engines/synth/voice/Voice.h (product/engines/synth/voice)",
    "product/engines/synth/shared/Math.h:2: product/engines/synth/shared must not include "
    "product/engines/synth/voice/Voice.h (product/engines/synth/voice)",
    # Above the engines, only their flat interfaces.
    "product/filter/Filter.h:2: product/filter must not include product/engines/synth/voice/Voice.h "
    "(product/engines/synth/voice)",
    # The plug-in core knows no product; the product's hooks, above both, reach the two.
    "plugin/Plugin.h:1: plugin must not include product/filter/Filter.h (product/filter)",
    # Adapters reach the product through the plug-in core only.
    "adapters/vst3/Entry.cpp:2: adapters/vst3 must not include product/filter/Filter.h (product/filter)",
    # The skin document and the model factory hold no GUI; the skin UI may.
    "appengine/document/Skin.h:2: appengine/document must not include gui/graphics/Surface.h (gui/graphics)",
    "appengine/model/Factory.h:2: appengine/model must not include gui/windowing/Window.h (gui/windowing)",
    # A new folder of the skin engine needs its own rule.
    "appengine/actions/Action.h:1: folder appengine/actions has no layer rule",
    "gui/graphics/Surface.h:2: gui/graphics must not include gui/windowing/Window.h (gui/windowing)",
    "stray/Stray.cpp:1: folder stray has no layer rule",
    # Processor intrinsics only in the vector layer's folder, tests included.
    "product/engines/synth/voice/Voice.h:3: includes <immintrin.h>; only product/dsp/simd uses processor "
    "intrinsics",
    "tests/Probe.cpp:2: includes <x86intrin.h>; only product/dsp/simd uses processor intrinsics",
    # Link dependencies follow the same rules: a plain dependency, one named on a later line of
    # the call (the comment before it names nothing), one inside a generator expression, one
    # linked whole into a module (its exports are no link).
    "core/CMakeLists.txt:1: core must not link fx_datamodel (datamodel)",
    "appengine/document/CMakeLists.txt:2: appengine/document must not link fx_windowing (gui/windowing)",
    "product/filter/CMakeLists.txt:2: product/filter must not link fx_voice (product/engines/synth/voice)",
    "adapters/vst3/CMakeLists.txt:1: adapters/vst3 must not link fx_filter (product/filter)",
    # The plug-in core links no product; the deliverable links the product's hooks.
    "plugin/CMakeLists.txt:1: plugin must not link fx_filter (product/filter)",
    "stray/CMakeLists.txt:2: folder stray has no layer rule",
    # The cache creator tool uses no framework: not even an include of the filter's.
    "tools/cache-creator/main.cpp:2: tools/cache-creator must not include product/filter/Filter.h (product/filter)",
    "tools/cache-creator/CMakeLists.txt:2: tools/cache-creator must not link fx_filter_archive (product/filter)",
]

# The link line of a build, however the libraries came onto it: the filter linked whole and the
# framework core are not the tool's; the engine, Qt and the platform layer are.
LINK_LINE_EXPECTED = [
    "build.ninja: tools/cache-creator must not link product/filter/libfx_filter_archive.a (product/filter)",
    "build.ninja: tools/cache-creator must not link core/libfx_core.a (core)",
    "build.ninja: tools/cache-creator/Missing is not linked there",
]
# Continued lines stand for one long line of the file.
BUILD_NINJA = """build tools/cache-creator/Tool: CXX_EXECUTABLE_LINKER__Tool main.o | core/libfx_core.a
  FLAGS = -O2
  LINK_LIBRARIES = tools/cache-creator/libjobs.a  -Wl,--whole-archive  product/filter/libfx_filter_archive.a \
-Wl,--no-whole-archive  product/engines/synth/voice/libfx_voice.a  /usr/lib/libQt5Core.so  platform/libfx_platform.a \
core/libfx_core.a  -lpthread

build tools/vocoder-render/Render: CXX_EXECUTABLE_LINKER__Render main.o
  LINK_LIBRARIES = product/filter/libfx_filter_archive.a
"""

# The CMake files are written at run time: the test tree adds every CMakeLists.txt below it.
CMAKE_LISTS = {
    "core/CMakeLists.txt": "wexel_library(fx_core DEPS fx_platform fx_datamodel)\n",
    "datamodel/CMakeLists.txt": "wexel_library(fx_datamodel REGISTERS DEPS fx_core)\n",
    "gui/graphics/CMakeLists.txt": "wexel_library(fx_graphics DEPS fx_core)\n",
    "gui/windowing/CMakeLists.txt": "wexel_library(fx_windowing DEPS fx_graphics X11::X11)\n",
    "appengine/document/CMakeLists.txt": "# Not fx_windowing (a comment)\n"
    "wexel_library(fx_document DEPS fx_datamodel # fx_graphics\n"
    "              fx_windowing SOURCES \"fx_graphics.cpp\")\n",
    "appengine/skinui/CMakeLists.txt": "wexel_library(fx_skinui DEPS fx_document fx_windowing)\n",
    "product/engines/synth/voice/CMakeLists.txt": "wexel_library(fx_voice)\n",
    "product/engines/CMakeLists.txt": "wexel_library(fx_engines DEPS fx_voice)\n",
    "product/filter/CMakeLists.txt": "wexel_library(fx_filter REGISTERS DEPS fx_engines fx_datamodel)\n"
    'target_link_libraries(fx_filter_archive PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,fx_voice>")\n',
    "plugin/CMakeLists.txt": "wexel_library(fx_plugin DEPS fx_filter)\n",
    "adapters/vst3/CMakeLists.txt": "wexel_plugin_module(fx_bundle SOURCES Entry.cpp DEPS fx_plugin WHOLE fx_filter\n"
    "                    EXPORTS fx_document)\n",
    "product/hooks/CMakeLists.txt": "wexel_library(fx_hooks DEPS fx_plugin fx_filter)\n",
    "adapters/vst3/module/CMakeLists.txt": "wexel_plugin_module(fx_vst3 SOURCES Entry.cpp DEPS fx_bundle fx_hooks\n"
    "                    EXPORTS Entry)\n",
    "stray/CMakeLists.txt": "add_library(fx_stray STATIC Stray.cpp)\ntarget_link_libraries(fx_stray PRIVATE fx_core)\n",
    "tests/CMakeLists.txt": "wexel_test(fx_tests DEPS fx_bundle fx_filter fx_voice)\n",
    "tools/cache-creator/main.cpp": '#include "product/engines/synth/voice/Voice.h"\n#include "product/filter/Filter.h"\n',
    "tools/cache-creator/CMakeLists.txt": "add_executable(fx_tool main.cpp)\n"
    "target_link_libraries(fx_tool PRIVATE fx_voice fx_filter_archive)\n",
}


# Sources that include processor headers are written at run time, so that the tree itself holds
# no include of them outside the vector layer.
INTRINSICS_SOURCES = {
    "product/engines/synth/voice/Voice.h": "#include <immintrin.h>\n",
    "tests/Probe.cpp": '#include "product/engines/synth/voice/Voice.h"\n#  include <x86intrin.h>\n',
    "product/dsp/simd/Lanes.h": "#include <emmintrin.h>\n#include <cpuid.h>\n",
}


def findings_of(run):
    return [line for line in run.stdout.splitlines() if ":" in line and not line.endswith("the layer order")]


def main():
    with tempfile.TemporaryDirectory() as temporary:
        tree = os.path.join(temporary, "fixture")
        shutil.copytree(os.path.join(HERE, "fixture"), tree)
        for path, text in {**INTRINSICS_SOURCES, **CMAKE_LISTS}.items():
            os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
            with open(os.path.join(tree, path), "a") as source:
                source.write(text)
        run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
        build = os.path.join(temporary, "build")
        os.makedirs(build)
        with open(os.path.join(build, "build.ninja"), "w") as ninja:
            ninja.write(BUILD_NINJA)
        outputs = ["tools/cache-creator/Tool", "tools/vocoder-render/Render", "tools/cache-creator/Missing"]
        line_run = subprocess.run([sys.executable, CHECK, "--link-line", build] + outputs,
                                  capture_output=True, text=True)
    return (check_expect.report(EXPECTED, findings_of(run), run.returncode, run.stderr)
            or check_expect.report(LINK_LINE_EXPECTED, findings_of(line_run), line_run.returncode,
                                   line_run.stderr))

if __name__ == "__main__":
    sys.exit(main())

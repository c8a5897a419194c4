#!/usr/bin/env python3
"""The layer check finds exactly the wrong includes of a small tree (fixture/) and no others."""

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
    # Adapters reach the product through the plug-in core only.
    "adapters/vst3/Entry.cpp:2: adapters must not include product/filter/Filter.h (product/filter)",
    "gui/graphics/Surface.h:2: gui/graphics must not include gui/windowing/Window.h (gui/windowing)",
    "stray/Stray.cpp:1: folder stray has no layer rule",
    # Processor intrinsics only in the vector layer's folder, tests included.
    "product/engines/synth/voice/Voice.h:3: includes <immintrin.h>; only product/dsp/simd uses processor "
    "intrinsics",
    "tests/Probe.cpp:2: includes <x86intrin.h>; only product/dsp/simd uses processor intrinsics",
]


# Sources that include processor headers are written at run time, so that the tree itself holds
# no include of them outside the vector layer.
INTRINSICS_SOURCES = {
    "product/engines/synth/voice/Voice.h": "#include <immintrin.h>\n",
    "tests/Probe.cpp": '#include "product/engines/synth/voice/Voice.h"\n#  include <x86intrin.h>\n',
    "product/dsp/simd/Lanes.h": "#include <emmintrin.h>\n#include <cpuid.h>\n",
}


def main():
    with tempfile.TemporaryDirectory() as temporary:
        tree = os.path.join(temporary, "fixture")
        shutil.copytree(os.path.join(HERE, "fixture"), tree)
        for path, text in INTRINSICS_SOURCES.items():
            os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
            with open(os.path.join(tree, path), "a") as source:
                source.write(text)
        run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
    found = [line for line in run.stdout.splitlines() if ":" in line and not line.endswith("layer order")]
    return check_expect.report(EXPECTED, found, run.returncode, run.stderr)


if __name__ == "__main__":
    sys.exit(main())

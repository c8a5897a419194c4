#!/usr/bin/env python3
"""What the built bundle ships beside the module: its module information file, and (plain
builds) a stripped module whose debug information lies beside the bundle, found through
the module's debug link.

bundle_files_test.py <bundle.vst3> <debug file or "-" when the build keeps it inside>
"""
import json
import os
import sys

# The ELF readers the stripped-module check of the other modules uses.
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from stripped_module_test import debug_link, sections  # noqa: E402

NAME = "SOLVARA VOCODER LITO"


def main():
    bundle, debug = sys.argv[1], sys.argv[2]
    module = os.path.join(bundle, "Contents", "x86_64-linux", NAME + ".so")
    failures = []

    with open(os.path.join(bundle, "Contents", "Resources", "moduleinfo.json")) as f:
        info = json.load(f)
    classes = info.get("Classes", [])
    if len(classes) != 1:
        failures.append("moduleinfo.json lists %d classes" % len(classes))
    else:
        c = classes[0]
        expected = {"CID": "C2A16E1D984C404BA03AC12BBB1C4C87", "Category": "Audio Module Class", "Name": NAME,
                    "Vendor": "Qoravel", "SDKVersion": "VST 3.7.2", "Sub Categories": ["Fx"],
                    "Cardinality": 0x7FFFFFFF}
        for key, value in expected.items():
            if c.get(key) != value:
                failures.append("class %s is %r, expected %r" % (key, c.get(key), value))
    if info.get("Factory Info", {}).get("Vendor") != "Qoravel":
        failures.append("factory vendor %r" % info.get("Factory Info"))

    if debug != "-":
        if ".debug_info" in sections(module):
            failures.append("the module keeps its debug information")
        if debug_link(module) != os.path.basename(debug):
            failures.append("debug link %r, expected %r" % (debug_link(module), os.path.basename(debug)))
        if not os.path.isfile(debug) or ".debug_info" not in sections(debug):
            failures.append("no debug information in %s" % debug)
        if os.path.dirname(os.path.abspath(debug)) != os.path.dirname(os.path.abspath(bundle)):
            failures.append("the debug information is not beside the bundle")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Loading a module maps neither the HTTP library nor OpenSSL, nor the skins' XML library: the
upgrade check's transport and the skins' XML reader, which alone link them, ship beside each
module and are loaded only when the check first runs and when the first skin is read.
Each module is loaded by a fresh process of its own (module_load_child), which lists the
libraries dlopen mapped (from /proc/self/maps).

module_load_maps_test.py <module_load_child> <module.so>...
"""
import os
import re
import subprocess
import sys

BESIDE = ("libsolvaravocoder-upgrade.so.4", "libwexel-skin-xml.so.1")
UNWANTED = re.compile(r"^lib(cpp-httplib|ssl|crypto|xerces-c)[.-]")


def main():
    child, modules = sys.argv[1], sys.argv[2:]
    failures = []
    for module in modules:
        for name in BESIDE:
            if not os.path.isfile(os.path.join(os.path.dirname(module), name)):
                failures.append("%s: no %s beside it" % (module, name))
        run = subprocess.run([child, module, "--list"], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append("%s: does not load (%d)" % (module, run.returncode))
            continue
        mapped = run.stdout.splitlines()[1:]
        unwanted = [path for path in mapped if UNWANTED.match(os.path.basename(path))]
        if unwanted:
            failures.append("%s: loading it maps %s" % (module, ", ".join(unwanted)))
        print("%s: %s libraries" % (os.path.basename(module), len(mapped)))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

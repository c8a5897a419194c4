#!/usr/bin/env python3
"""A plain build's plug-in module ships stripped, its debug information in a file beside it that
the module's debug link names.

stripped_module_test.py <module> <debug file> [<module> <debug file>]...
"""
import os
import subprocess
import sys


def sections(path):
    out = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True, check=True).stdout
    return {word for line in out.splitlines() for word in line.split() if word.startswith(".")}


def debug_link(path):
    # The name, then padding and a checksum (not text).
    out = subprocess.run(["readelf", "-p", ".gnu_debuglink", path], capture_output=True).stdout
    for line in out.decode("utf-8", "replace").splitlines():
        if "[     0]" in line:
            return line.split("]", 1)[1].strip()
    return None


def check(module, debug):
    failures = []
    found = sections(module)
    if ".debug_info" in found or ".symtab" in found:
        failures.append("%s keeps its debug information or symbol table" % module)
    if debug_link(module) != os.path.basename(debug):
        failures.append("%s: debug link %r, expected %r" % (module, debug_link(module), os.path.basename(debug)))
    if not os.path.isfile(debug) or ".debug_info" not in sections(debug):
        failures.append("no debug information in %s" % debug)
    elif os.path.dirname(os.path.abspath(debug)) != os.path.dirname(os.path.abspath(module)):
        failures.append("%s is not beside %s" % (debug, module))
    return failures


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        print(__doc__)
        return 2
    failures = []
    for module, debug in zip(args[0::2], args[1::2]):
        failures += check(module, debug)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Each VST2 module exports exactly its two entry names, as one function, and the loader
resolves everything it needs."""
import subprocess
import sys


def check(path):
    failures = []
    listed = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True)
    symbols = {}
    for line in listed.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols[parts[2]] = parts[0]
    if sorted(symbols) != ["VSTPluginMain", "main"]:
        failures.append("exports %r" % sorted(symbols))
    elif symbols["main"] != symbols["VSTPluginMain"]:
        failures.append("main and VSTPluginMain are different functions")
    needed = subprocess.run(["ldd", path], capture_output=True, text=True)
    if needed.returncode != 0 or "not found" in needed.stdout:
        failures.append("unresolved libraries:\n" + needed.stdout)
    return failures


def main():
    failures = []
    for path in sys.argv[1:]:
        failures += ["%s: %s" % (path, f) for f in check(path)]
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

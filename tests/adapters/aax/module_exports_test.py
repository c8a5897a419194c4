#!/usr/bin/env python3
"""The AAX module exports exactly the seven module entry points and the loader resolves
everything it needs."""
import subprocess
import sys

ENTRY_POINTS = sorted(["ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
                       "ACFStartup", "ACFShutdown", "ACFGetSDKVersion"])


def main():
    path = sys.argv[1]
    listed = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True)
    symbols = sorted(parts[2] for parts in (line.split() for line in listed.stdout.splitlines()) if len(parts) == 3)
    failures = []
    if symbols != ENTRY_POINTS:
        failures.append("exports %r" % symbols)
    needed = subprocess.run(["ldd", path], capture_output=True, text=True)
    if needed.returncode != 0 or "not found" in needed.stdout:
        failures.append("unresolved libraries:\n" + needed.stdout)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

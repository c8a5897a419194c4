#!/usr/bin/env python3
"""The libraries a plug-in module names (readelf -d) are exactly those README lists as
what the plug-in needs on a user's machine.

bundle_needed_test.py <module.so> <README.md>
"""
import re
import subprocess
import sys

SECTION = "## What the plug-in needs on a user's machine"


def needed(module):
    out = subprocess.run(["readelf", "-d", "-W", module], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out))


def listed(readme):
    text = open(readme, encoding="utf-8").read()
    start = text.index(SECTION)
    end = text.find("\n## ", start + len(SECTION))
    section = text[start:end if end >= 0 else len(text)]
    libraries = set()
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 2 and cells[0].startswith("`"):
            libraries.update(re.findall(r"`([^`]+\.so[^`]*)`", cells[1]))
    return libraries


def main():
    found, documented = needed(sys.argv[1]), listed(sys.argv[2])
    if found == documented:
        print("ok:", " ".join(sorted(found)))
        return 0
    if found - documented:
        print("FAIL: the module needs what README does not list:", sorted(found - documented))
    if documented - found:
        print("FAIL: README lists what the module does not need:", sorted(documented - found))
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Each deliverable carries both hosts: the VST2 and VST3 slot loaders and plug-in adapters are in
its symbol table (a stripped module's debug file beside it stands in for it).

Usage: deliverables_hosting_test.py <module or debug file>...
"""
import os
import subprocess
import sys

WANTED = [
    "Wexel::Audio::VSTHost::CVSTPluginPropertyLoader::LoadValue(char const*)",
    "Wexel::Audio::VSTHost::CVSTPluginAdapter::Create(",
    "Wexel::Audio::VST3Host::CVST3PluginPropertyLoader::LoadValue(char const*)",
    "Wexel::Audio::VST3Host::CVST3PluginAdapter::Create(",
]


def symbols(path):
    listed = subprocess.run(["nm", "-C", path], capture_output=True, text=True)
    return listed.stdout if listed.returncode == 0 else ""


def check(path):
    text = symbols(path)
    if not text and os.path.exists(path + ".debug"):
        path += ".debug"
        text = symbols(path)
    if not text:
        return ["%s: no symbol table and no debug file beside it" % path]
    return ["%s: lacks %s" % (path, name) for name in WANTED if name not in text]


def main():
    failures = []
    for path in sys.argv[1:]:
        failures += check(path)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The bundle as a real Linux host's VST3 scanner sees it.

Runs Ardour's scanner (installed by scripts/setup.sh) on the built bundle in a fresh home:
it must find the plug-in with its category and buses, and print none of the plug-in's own
lines (the scanner's lines start with its level tag; its cache record is indented).
Exits 77 (skipped) when the scanner is not installed.
"""
import os
import re
import subprocess
import sys
import tempfile

SCANNER_FOLDER = "/usr/lib/ardour7"
SCANNER = os.path.join(SCANNER_FOLDER, "ardour-vst3-scanner")


def main():
    bundle = sys.argv[1]
    if not os.access(SCANNER, os.X_OK):
        print("skipped: %s is not installed" % SCANNER)
        return 77
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ)
        for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"):
            env[name] = home
        env["LD_LIBRARY_PATH"] = SCANNER_FOLDER
        run = subprocess.run([SCANNER, "-v", "-f", bundle], env=env, capture_output=True, text=True, timeout=60)
    printed = run.stdout + run.stderr
    failures = []
    if run.returncode != 0:
        failures.append("the scanner exited with %d" % run.returncode)
    if "Found Plugin: SOLVARA VOCODER LITO" not in printed:
        failures.append("the scanner did not find the plug-in")
    info = re.search(r"<VST3Info [^>]*>", printed)
    expected = {"name": "SOLVARA VOCODER LITO", "category": "Fx", "n_inputs": "2", "n_outputs": "2",
                "n_aux_inputs": "0", "n_aux_outputs": "0", "n_midi_inputs": "1", "n_midi_outputs": "1"}
    if not info:
        failures.append("no plug-in record")
    else:
        fields = dict(re.findall(r'(\w+)="([^"]*)"', info.group(0)))
        for key, value in expected.items():
            if fields.get(key) != value:
                failures.append("%s is %r, expected %r" % (key, fields.get(key), value))
    ours = [line for line in printed.splitlines()
            if line.strip() and not re.match(r"^\[(Info|Warning|Error)\]: ", line) and not line.startswith("\t")]
    if ours:
        failures.append("lines that are not the scanner's: %r" % ours)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print(printed)
        return 1
    print("ok: found with its category and buses, no lines of its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())

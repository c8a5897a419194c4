#!/usr/bin/env python3
"""Both VST2 modules as a real Linux host's VST2 scanner sees them: found under their unique
IDs with their input and output counts, MIDI both ways and the editor flag.
Exits 77 (skipped) when the scanner is not installed."""
import os
import re
import subprocess
import sys
import tempfile

SCANNER_FOLDER = "/usr/lib/ardour7"
SCANNER = os.path.join(SCANNER_FOLDER, "ardour-vst-scanner")
# Unique ID (the four characters as one big-endian number), name, inputs, outputs.
EXPECTED = [("1398173516", "SOLVARA VOCODER LITO", "2", "2"),
            ("1398164589", "SOLVARA VOCODER LITO MonoIn", "1", "2")]


def main():
    if not os.access(SCANNER, os.X_OK):
        print("skipped: %s is not installed" % SCANNER)
        return 77
    failures = []
    for path, (uid, name, inputs, outputs) in zip(sys.argv[1:], EXPECTED):
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ)
            for var in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"):
                env[var] = home
            env["LD_LIBRARY_PATH"] = SCANNER_FOLDER
            run = subprocess.run([SCANNER, "-v", "-f", path], env=env, capture_output=True, text=True,
                                 timeout=60)
        printed = run.stdout + run.stderr
        print(printed)
        if run.returncode != 0:
            failures.append("%s: the scanner exited with %d" % (path, run.returncode))
        if "Found Plugin:" not in printed:
            failures.append("%s: the scanner did not find the plug-in" % path)
        info = re.search(r"<VST2Info [^>]*>", printed)
        if not info:
            failures.append("%s: no plug-in record" % path)
            continue
        fields = dict(re.findall(r'(\w+)="([^"]*)"', info.group(0)))
        expected = {"id": uid, "name": name, "creator": "Qoravel", "n_inputs": inputs, "n_outputs": outputs,
                    "n_midi_inputs": "1", "n_midi_outputs": "1", "is_instrument": "0",
                    "can_process_replace": "1", "has_editor": "1"}
        for key, value in expected.items():
            if fields.get(key) != value:
                failures.append("%s: %s is %r, expected %r" % (path, key, fields.get(key), value))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""What a real Linux host's scan leaves in a fresh home.

scan_leaves_test.py <VST3 bundle> <VST2 module>...

Runs Ardour's scanners (installed by scripts/setup.sh), each in a home of its own: a scan
creates an instance and destroys it, and must leave nothing of ours but what a setting up at
creation writes. The VST3 component is set up when the host activates it, so its scan leaves
nothing; a VST2 effect is set up when it is made, and preparing the synthesizer writes its
missing waveform cache file, so a VST2 scan leaves that one file (and the folders it lies in).
The scanners' own records (under ~/.cache) are theirs. Exits 77 (skipped) when the scanners are
not installed.
"""
import os
import re
import subprocess
import sys
import tempfile

SCANNER_FOLDER = "/usr/lib/ardour7"
CACHE_FILE = re.compile(r"^\.local/share/Qoravel/SOLVARA VOCODER LITO 4/cache/svfrWavCache\d+_\d+_v\d+\.dmp$")


def left_behind(root):
    found = []
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".cache" or relative.startswith(".cache/"):
            continue
        for name in files:
            found.append(os.path.normpath(os.path.join(relative, name)))
        if not folders and not files and relative != ".":
            found.append(relative + "/")
    return sorted(found)


def scan(scanner, module):
    with tempfile.TemporaryDirectory() as root:
        home = os.path.join(root, "home")
        temp = os.path.join(root, "tmp")
        os.mkdir(home)
        os.mkdir(temp)
        env = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env.pop(name, None)
        env["HOME"] = home
        env["TMPDIR"] = temp
        env["LD_LIBRARY_PATH"] = SCANNER_FOLDER
        run = subprocess.run([os.path.join(SCANNER_FOLDER, scanner), "-f", module], env=env,
                             capture_output=True, text=True, timeout=120)
        return run.returncode, left_behind(home) + ["$TMPDIR/" + f for f in left_behind(temp)]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if not os.access(os.path.join(SCANNER_FOLDER, "ardour-vst3-scanner"), os.X_OK):
        print("skipped: the scanners are not installed")
        return 77
    failures = []
    for index, module in enumerate(os.path.abspath(m) for m in sys.argv[1:]):
        vst3 = index == 0
        code, files = scan("ardour-vst3-scanner" if vst3 else "ardour-vst-scanner", module)
        if code != 0:
            failures.append("%s: the scanner exited with %d" % (module, code))
        unexpected = [f for f in files if vst3 or not CACHE_FILE.match(f)]
        if unexpected:
            failures.append("%s left %r" % (module, unexpected))
        if not vst3 and len(files) != 1:
            failures.append("%s: expected the waveform cache file alone, found %r" % (module, files))
        print("%s: %r" % (os.path.basename(module), files))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

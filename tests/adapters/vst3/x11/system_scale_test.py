#!/usr/bin/env python3
"""The bundle's editor opens at the system's display scale (Xft.dpi / 96) when the host gives
none: the root window's resources set as a desktop's settings daemon sets them, then the
editor opened through its VST3 view in a host-style window, in a new process each time.

system_scale_test.py <vst3-editor-shot> <bundle.vst3>   (run on an X server that keeps the
root window's properties between clients: Xvfb -noreset)
"""
import os
import re
import subprocess
import sys
import tempfile

# Xft.dpi and the editor's size the host is then asked for.
CASES = [("96", 720, 480), ("144", 1080, 720), ("192", 1440, 960)]


def main():
    shot, bundle = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for dpi, width, height in CASES:
            subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                            "Xft.dpi:\t%s\n" % dpi], check=True)
            out = subprocess.run([shot, bundle, os.path.join(folder, "editor-%s.png" % dpi)],
                                 capture_output=True, text=True)
            found = re.search(r"(\d+)x(\d+) editor written", out.stdout)
            size = (int(found.group(1)), int(found.group(2))) if found else None
            if out.returncode != 0 or size != (width, height):
                print("Xft.dpi %s: expected %dx%d, got %s\n%s%s" % (dpi, width, height, size, out.stdout, out.stderr))
                failures += 1
            else:
                print("Xft.dpi %s: %dx%d" % (dpi, width, height))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

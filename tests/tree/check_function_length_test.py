#!/usr/bin/env python3
"""The function length check finds exactly the long functions of a small tree (fixture/), at a
limit of 12 lines, through the forms it must see past, and no others."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "scripts")
CHECK = os.path.join(SCRIPTS, "check_function_length.py")

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, SCRIPTS)
import check_expect  # noqa: E402

EXPECTED = [
    "product/Long.cpp:9: Thirteen is 13 lines",
    # Braces in literals and comments, a signature over two lines.
    "product/Long.cpp:73: Quoted is 14 lines",
    # Braced members in an initializer list; a braced default argument and a trailing return.
    "product/Long.cpp:89: Widget::Widget is 13 lines",
    "product/Long.cpp:104: Widget::Sum is 13 lines",
    # Inside a class body.
    "product/Long.h:11: operator() is 13 lines",
]


def main():
    run = subprocess.run([sys.executable, CHECK, "--limit", "12", os.path.join(HERE, "fixture")],
                         capture_output=True, text=True)
    found = [line.split(" (over")[0] for line in run.stdout.splitlines() if " (over " in line]
    return check_expect.report(EXPECTED, found, run.returncode, run.stdout + run.stderr)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Summarises a build from its .ninja_log: the steps' time by kind, the slowest steps, how many
steps ran side by side over time, and what the last seconds of the build were spent on.

Usage: build_steps.py [--slowest N] [build dir]   (default build/default)

Meant for a build from scratch: ninja appends to its log, and an output built more than once
counts with its last build only, so the figures of an incremental build mix runs.
"""

import os
import sys

KINDS = (("tests/", "test objects"), ("bench/", "benchmark objects"), ("tools/", "tool objects"),
         ("product/", "product objects"))


def read_log(path):
    """{output: (start s, end s)} of the log's last entry for each output; a step that writes
    several outputs is counted once, under the first of them."""
    latest, times, named = {}, {}, {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) != 5:
                continue
            step = (fields[0], fields[1], fields[4])
            latest[fields[3]] = step
            times[step] = (int(fields[0]) / 1000, int(fields[1]) / 1000)
            named.setdefault(step, fields[3])
    return {named[step]: times[step] for step in set(latest.values())}


def kind_of(output):
    if output.endswith(".gch"):
        return "precompiled headers"
    if not output.endswith(".o"):
        return "archives" if output.endswith(".a") else "links and commands"
    for prefix, kind in KINDS:
        if output.startswith(prefix):
            return kind
    return "library objects"


def running_per_slice(steps, span, width):
    """Mean count of steps running in each slice of width seconds."""
    busy = [0.0] * (int(span // width) + 1)
    for start, end in steps.values():
        t = start
        while t < end:
            k = int(t // width)
            until = min(end, (k + 1) * width)
            busy[k] += until - t
            t = until
    return [b / width for b in busy]


def main(argv):
    slowest = 10
    if len(argv) > 1 and argv[0] == "--slowest":
        slowest, argv = int(argv[1]), argv[2:]
    build = argv[0] if argv else "build/default"
    log = os.path.join(build, ".ninja_log")
    steps = read_log(log) if os.path.isfile(log) else {}
    if not steps:
        print(f"{build}: no steps in .ninja_log", file=sys.stderr)
        return 1
    span = max(end for _, end in steps.values())
    total = sum(end - start for start, end in steps.values())
    print(f"{len(steps)} steps, {span:.1f} s from first to last, {total:.1f} s of steps")
    kinds = {}
    for output, (start, end) in steps.items():
        count, seconds = kinds.get(kind_of(output), (0, 0.0))
        kinds[kind_of(output)] = (count + 1, seconds + end - start)
    for kind, (count, seconds) in sorted(kinds.items(), key=lambda item: -item[1][1]):
        print(f"  {seconds:8.1f} s  {count:4d}  {kind}")
    print(f"the {slowest} slowest steps:")
    for output, (start, end) in sorted(steps.items(), key=lambda item: item[1][0] - item[1][1])[:slowest]:
        print(f"  {end - start:6.1f} s  ({start:6.1f} to {end:6.1f})  {output}")
    print("steps running side by side, per 10 s:")
    print("  " + " ".join(f"{k * 10}:{n:.1f}" for k, n in enumerate(running_per_slice(steps, span, 10))))
    print("running in the last 30 s:")
    for output, (start, end) in sorted(steps.items(), key=lambda item: item[1][0]):
        if end > span - 30 and end - start >= 1.0:
            print(f"  {end - start:6.1f} s  ({start:6.1f} to {end:6.1f})  {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

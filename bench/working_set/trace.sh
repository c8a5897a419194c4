#!/usr/bin/env bash
# The lines a steady block of the bundle touches, by owner: trace.sh BUILD OUT [BLOCKS] [BEFORE].
# Two runs under valgrind lay the heap out alike: the none tool's gives the allocations' stacks,
# lackey's the trace (without stacks, whose unwinding would cost more than the whole run).
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
blocks=${3:-8}
before=${4:-40}
here=$(cd "$(dirname "$0")" && pwd)
harness="$build/bench/working_set/working_set_trace"
mkdir -p "$out"
g++ -O2 -o "$out/linefilter" "$here/LineFilter.cpp"
[ "${SKIP_TRACE:-}" = 1 ] || {
valgrind --tool=none -q "$harness" "$blocks" "$out/stacks.txt" "$before" > /dev/null
marker=$(awk '/^MARKER/ {print $2}' "$out/stacks.txt")
valgrind --tool=lackey --trace-mem=yes --log-fd=9 "$harness" "$blocks" "$out/records.txt" "$before" 0 \
  9>&1 1> /dev/null 2> "$out/lackey.err" | "$out/linefilter" "$marker" "$blocks" > "$out/lines.txt" || true
}
python3 - "$out/stacks.txt" "$out/records.txt" "$out/joined.txt" <<'PY'
# The lackey run's records with the stacks of the none run's, matched by their order and sizes.
import difflib, sys
def load(path):
    rows = [l.split() for l in open(path) if l.startswith('ALLOC')]
    return sorted((int(r[3]), r[1], r[2], r[4:]) for r in rows)
stacked, traced = load(sys.argv[1]), load(sys.argv[2])
match = difflib.SequenceMatcher(None, [r[2] for r in traced], [r[2] for r in stacked], autojunk=False)
with open(sys.argv[3], 'w') as out:
    for l in open(sys.argv[2]):
        if not l.startswith('ALLOC'):
            out.write(l)
    for tag, i1, i2, j1, j2 in match.get_opcodes():
        for k in range(i2 - i1):
            t = traced[i1 + k]
            frames = stacked[j1 + k][3] if tag == 'equal' else []
            out.write('ALLOC %s %s %d %s\n' % (t[1], t[2], t[0], ' '.join(frames)))
PY
WORKING_SET_BUILD="$build" python3 "$here/owners.py" "$out/joined.txt" "$out/lines.txt" "$blocks" 4 5000 > "$out/owners.txt"
head -1 "$out/owners.txt"
grep '^== data' "$out/owners.txt"

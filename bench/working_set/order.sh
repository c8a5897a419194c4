#!/usr/bin/env bash
# The functions a block of the bundle runs, for the plug-in modules' link to lay out together:
# order.sh BUILD [OUT [TRACE]] (OUT: the tree's product/BlockSymbols.order). Two runs under
# callgrind, collecting only inside the host's process calls: bench_vst3's steady blocks of 256 at
# 48 kHz and a fresh process's first block at 192 kHz in blocks of 32. With TRACE, the folder
# trace.sh wrote for the same build, the module's static data the traced blocks touch follows.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/../../product/BlockSymbols.order}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the bundle with the module's debug file beside it, where valgrind looks for it.
name="SOLVARA VOCODER LITO"
cp -r "$build/$name.vst3" "$work/"
cp "$build/$name.so.debug" "$work/$name.vst3/Contents/x86_64-linux/"
bundle="$work/$name.vst3"
bench="$build/bench/vst3/bench_vst3"
run() {
  local profile=$1
  shift
  SOLVARAVOCODER_UPGRADE_CHECK=off valgrind --tool=callgrind --demangle=no --collect-atstart=no \
    --toggle-collect='_ZN12VST3TestHost7CPlugin7Process*' --callgrind-out-file="$work/$profile.out" \
    "$@" > /dev/null 2> "$work/$profile.err" || { echo "order.sh: the $profile run failed:" >&2; tail -3 "$work/$profile.err" >&2; exit 1; }
}
VST3_BENCH_BUNDLE="$bundle" run steady "$bench" vst3_bundle_block256
run first "$bench" --fresh-first-block "$bundle"
{
  cat <<'HEADER'
# The functions the bundle's steady blocks and its first block run (bench_vst3's block256 case and
# fresh first block), then the module's static data a traced steady block reads, which the plug-in
# modules' link lays out first and together so that a block spans as few pages as it can. Made by
# bench/working_set/order.sh; a name gone stale is only left out of the layout.
HEADER
  python3 - "$work/steady.out" "$work/first.out" <<'PY'
# The module's functions that ran: callgrind names each object and function once, by number.
import re, sys
names = set()
for path in sys.argv[1:]:
    objects, functions, inside = {}, {}, False
    for line in open(path, errors='replace'):
        m = re.match(r'^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
        if not m:
            continue
        kind, number, text = m.groups()
        table = objects if kind.endswith('ob') else functions
        if text is not None:
            table[number] = text
        if kind == 'ob':
            inside = '.vst3/' in objects.get(number, '')
        elif kind == 'fn' and inside and number in functions:
            names.add(functions[number].split("'")[0])
print('\n'.join(sorted(n for n in names if not n.startswith('0x'))))
PY
  [ -z "${3:-}" ] || python3 - "$3/joined.txt" "$3/lines.txt" "$build/$name.so.debug" <<'PY'
# The module's objects (tables, constants, vtables) that hold a traced data line: by offset from
# the module's first page, in its mappings and in the anonymous one right after them (its .bss).
import bisect, re, subprocess, sys
maps = []
for row in open(sys.argv[1]):
    if row.startswith('MAP '):
        f = row[4:].rstrip('\n').split(None, 5)
        lo, hi = (int(x, 16) for x in f[0].split('-'))
        maps.append((lo, hi, int(f[2], 16), f[5] if len(f) > 5 else ''))
maps.sort()
module = [m for m in maps if '.vst3/' in m[3]]
base = min(m[0] for m in module if m[2] == 0)
after = [m for m in maps if m[0] == max(x[1] for x in module) and not m[3]]
spans = [(m[0], m[1]) for m in module + after]
symbols = []
for row in subprocess.run(['nm', '--defined-only', '-S', sys.argv[3]], capture_output=True, text=True).stdout.split('\n'):
    f = row.split()
    if len(f) == 4 and f[2] in 'bBdDrRvV':
        symbols.append((int(f[0], 16), int(f[1], 16), f[3]))
symbols.sort()
starts = [s[0] for s in symbols]
touched = set()
for row in open(sys.argv[2]):
    address, kind, _ = row.split()
    address = int(address, 16)
    if kind != 'D' or not any(lo <= address < hi for lo, hi in spans):
        continue
    i = bisect.bisect_right(starts, address - base) - 1
    if i >= 0 and symbols[i][0] <= address - base < symbols[i][0] + max(symbols[i][1], 1):
        touched.add(symbols[i][2])
print('\n'.join(sorted(touched)))
PY
} > "$out"
echo "$(grep -vc '^#' "$out") symbols in $out"

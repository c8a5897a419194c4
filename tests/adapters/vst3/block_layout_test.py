#!/usr/bin/env python3
"""The functions of product/BlockSymbols.order lie together in the module's code, as its link
laid them out: their addresses span little more than their sizes.
Usage: block_layout_test.py MODULE_WITH_SYMBOLS ORDER_FILE"""
import subprocess, sys

module, order = sys.argv[1], sys.argv[2]
wanted = {l.strip() for l in open(order) if l.strip() and not l.startswith('#')}
functions = []
for row in subprocess.run(['nm', '--defined-only', '-S', module], capture_output=True, text=True,
                          check=True).stdout.splitlines():
    f = row.split()
    if len(f) == 4 and f[2] in 'tTW' and f[3] in wanted:
        functions.append((int(f[0], 16), int(f[1], 16)))
if len(functions) < len(wanted) // 2:
    sys.exit('only %d of the %d listed symbols are functions of the module' % (len(functions), len(wanted)))
# Functions folded into one (identical code) share an address: count each place once.
places = dict(functions)
size = sum(places.values())
span = max(a + s for a, s in places.items()) - min(places)
print('%d functions, %d bytes, spanning %d bytes' % (len(places), size, span))
if span > 1.25 * size + 4096:
    sys.exit('the listed functions are spread over %d bytes for %d bytes of code' % (span, size))

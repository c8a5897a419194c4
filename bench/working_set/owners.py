#!/usr/bin/env python3
"""Maps the lines a trace found (LineFilter's output) to their owners: code by function, data by
heap block (named by where it was allocated), static symbol or stack. Prints the owners by lines
a block touches on average, code and data apart.
Usage: owners.py RECORDS LINES BLOCKS [DEPTH]"""
import bisect, collections, re, subprocess, sys

records, lines_path, blocks = sys.argv[1], sys.argv[2], int(sys.argv[3])
depth = int(sys.argv[4]) if len(sys.argv) > 4 else 3

maps, allocs = [], []
for row in open(records):
    if row.startswith('MAP '):
        f = row[4:].rstrip('\n').split(None, 5)
        lo, hi = (int(x, 16) for x in f[0].split('-'))
        maps.append((lo, hi, f[1], int(f[2], 16), f[5].strip() if len(f) > 5 else ''))
    elif row.startswith('ALLOC '):
        f = row.split()
        allocs.append((int(f[1], 16), int(f[2]), [int(x, 16) for x in f[4:]]))
maps.sort()
allocs.sort()
alloc_starts = [a[0] for a in allocs]
map_starts = [m[0] for m in maps]

def mapping(addr):
    i = bisect.bisect_right(map_starts, addr) - 1
    if i >= 0 and maps[i][0] <= addr < maps[i][1]:
        return maps[i]
    return None

bases = {}
for lo, hi, perms, off, path in maps:
    if path.startswith('/') and off == 0 and path not in bases:
        bases[path] = lo

def module_offset(addr):
    # The module's address as its symbols give it: against where its first page was mapped. An
    # anonymous mapping right after a module is the rest of its .bss.
    i = bisect.bisect_right(map_starts, addr) - 1
    if i < 0 or not (maps[i][0] <= addr < maps[i][1]):
        return None, None
    path = maps[i][4]
    if not path and i > 0 and maps[i - 1][1] == maps[i][0]:
        path = maps[i - 1][4]
    if path not in bases:
        return None, None
    return path, addr - bases[path]

import os
def debug_file(path):
    # A stripped module's symbols are in the debug file the build leaves at its top.
    top = os.environ.get('WORKING_SET_BUILD', '')
    candidate = os.path.join(top, os.path.basename(path) + '.debug')
    return candidate if top and os.path.exists(candidate) else path

symtabs = {}
def symtab(path):
    path = debug_file(path)
    if path not in symtabs:
        out = subprocess.run(['nm', '-C', '-S', '--defined-only', path], capture_output=True, text=True).stdout
        if not out.strip():
            out = subprocess.run(['nm', '-C', '-S', '-D', '--defined-only', path], capture_output=True, text=True).stdout
        syms = []
        for r in out.splitlines():
            m = re.match(r'([0-9a-f]+) ([0-9a-f]+) (\w) (.*)', r)
            if m:
                syms.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(4)))
        syms.sort()
        symtabs[path] = (syms, [s[0] for s in syms])
    return symtabs[path]

def symbol(addr):
    path, off = module_offset(addr)
    if path is None:
        m = mapping(addr)
        return (m[4] or 'anon') if m else 'unmapped'
    path_for_name = path
    syms, starts = symtab(path)
    i = bisect.bisect_right(starts, off) - 1
    short = path.rsplit('/', 1)[-1]
    if i >= 0 and syms[i][0] <= off < syms[i][0] + max(syms[i][1], 1):
        return short + ':' + syms[i][3]
    return short + ':?'

# Allocation sites through addr2line (inlined frames kept).
frame_names = {}
by_module = collections.defaultdict(set)
for _, _, frames in allocs:
    for fr in frames:
        path, off = module_offset(fr - 1)
        if path:
            by_module[path].add(off)
for path, offs in by_module.items():
    offs = sorted(offs)
    out = subprocess.run(['addr2line', '-e', debug_file(path), '-f', '-C', '-i', '-a'] + ['%x' % o for o in offs],
                         capture_output=True, text=True).stdout.splitlines()
    cur, names = None, []
    for r in out:
        if r.startswith('0x'):
            if cur is not None:
                frame_names[(path, cur)] = names
            cur, names = int(r, 16), []
        elif not r.startswith('/') and not r.startswith('??:'):
            names.append(r)
    if cur is not None:
        frame_names[(path, cur)] = names

SKIP = re.compile(r'^(std::|__gnu_cxx::|operator new|malloc|calloc|realloc|memalign|posix_memalign|aligned_alloc|'
                  r'\(anonymous namespace\)::(Remember|Counted)|void std::|__libc|_dl_|\?\?|\(anonymous namespace\)::CountedAlloc)')
def site(frames):
    names = []
    for fr in frames:
        path, off = module_offset(fr - 1)
        if not path:
            continue
        for n in frame_names.get((path, off), []):
            n = re.sub(r'\(.*', '', n)
            if SKIP.match(n) or 'WorkingSetTrace' in n:
                continue
            if not names or names[-1] != n:
                names.append(n)
    return ' < '.join(names[:depth]) or 'unknown'

def data_owner(addr):
    # A line holds the block that covers its start or, failing that, one that starts inside it
    # (after malloc's header): that line is the block's first.
    for i in (bisect.bisect_right(alloc_starts, addr) - 1, bisect.bisect_right(alloc_starts, addr + 63) - 1):
        if i >= 0 and allocs[i][0] < addr + 64 and addr < allocs[i][0] + max(allocs[i][1], 1):
            a = allocs[i]
            return 'heap %s [%d B]' % (site(a[2]), a[1]), a[0]
    m = mapping(addr)
    if m and m[4] == '[stack]':
        return 'stack', 0
    if module_offset(addr)[0]:
        return 'static ' + symbol(addr), 0
    i = bisect.bisect_right(alloc_starts, addr + 64) - 1
    return 'unrecorded %s' % ('%x-%x %s' % (m[0], m[1], m[4]) if m else 'unmapped'), 0

code = collections.defaultdict(lambda: [0.0, 0])
data = collections.defaultdict(lambda: [0.0, 0, set()])
pages = {'I': collections.defaultdict(set), 'D': collections.defaultdict(set)}  # block -> pages
for r in open(lines_path):
    a, kind, mask = r.split()
    a, mask = int(a, 16), int(mask, 16)
    per = bin(mask).count('1') / blocks
    for b in range(blocks):
        if mask >> b & 1:
            pages[kind][b].add(a >> 12)
    if kind == 'I':
        o = code[symbol(a)]
        o[0] += per; o[1] += 1
    else:
        name, base = data_owner(a)
        o = data[name]
        o[0] += per; o[1] += 1; o[2].add(base)

def show(title, table, top, kind):
    total = sum(v[0] for v in table.values())
    union = sum(v[1] for v in table.values())
    touched = sum(len(p) for p in pages[kind].values()) / blocks
    print('== %s: %.0f lines a block (%.0f KB) in %.0f pages (%.0f kB), %d lines in the union' %
          (title, total, total * 64 / 1024, touched, touched * 4, union))
    for name, v in sorted(table.items(), key=lambda kv: -kv[1][0])[:top]:
        extra = ' blocks=%d' % len(v[2]) if len(v) > 2 and len(v[2]) > 1 else ''
        print('%8.1f %6d  %s%s' % (v[0], v[1], name[:200], extra))

show('code', code, int(sys.argv[5]) if len(sys.argv) > 5 else 60, 'I')
show('data', data, int(sys.argv[5]) if len(sys.argv) > 5 else 60, 'D')

#!/usr/bin/env python3
"""Lists C++ functions longer than a limit, and fails for those without a stated reason.

Usage: check_function_length.py [--list N] [--limit N] [source root] [folder ...]

A function's length is counted from the first line of its signature to its closing brace. A
function over the limit passes when the comment right above it contains "long:" followed by the
reason it stays whole (for instance a per-sample loop the compiler must see in one piece).
With --list N every function over N lines is printed, marked or not, and the exit status is 0.
The folders default to every library folder: each top-level folder but the tests, the benchmarks,
the scripts, the CMake helpers and build trees. The scan matches braces on clang-formatted code: comments,
strings, character literals and preprocessor lines are blanked first.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
MARKER = "long:"
DEFAULT_LIMIT = 120
# Top-level folders that hold no library.
NOT_LIBRARIES = ("tests", "bench", "scripts", "cmake", "build")

# Tokens that may follow a function's parameter list before its body.
TRAILING = re.compile(r"(?:\s+|const\b|volatile\b|override\b|final\b|mutable\b|&&|&|noexcept\b)$")
CONTROL = re.compile(r"\b(?:if|for|while|switch|catch|do|else|return)\s*(?:\(|$)")
TYPE_KEYWORD = re.compile(r"\b(?:class|struct|union|enum)\b")
# A macro call alone on its line (written without a semicolon).
MACRO_LINE = re.compile(r"[A-Z][A-Z0-9_]*\(.*\)\s*$")
# The function's name right before its parameter list; "operator()" and symbol operators too.
NAME = re.compile(r"((?:[\w:]*operator\s*(?:\(\)|[^\s\w(]+|\s[\w:<>,\s]+[*&]*))|[~\w:]+)"
                  r"\s*(?:<[^()]*>)?\s*\($")


def blank_code(text):
    """Replaces comments, literals and preprocessor lines by spaces, keeping every newline."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (1'000), not a character literal.
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j, n - 1) - i + 1))
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def strip_signature_tail(header):
    """The header without what may follow a parameter list: qualifiers, noexcept(...), a trailing
    return type, a requires clause, a constructor's initializer list (its braced members already
    folded into the header)."""
    h = strip_qualifiers(header)
    for cut in (top_level_find(h, ":", single=True), top_level_find(h, "->"), requires_clause(h)):
        if cut is not None:
            head = strip_signature_tail(h[:cut])
            if head.endswith(")"):
                return head
    return h


def strip_qualifiers(header):
    h = header.rstrip()
    while True:
        before = h
        h = TRAILING.sub("", h).rstrip()
        if h.endswith(")"):
            start = matching_open(h, len(h) - 1)
            if start is not None and re.search(r"\bnoexcept\s*$", h[:start]):
                h = h[:start].rstrip()
        if h == before:
            return h


def requires_clause(header):
    match = re.search(r"\)\s*requires\b", header)
    return match.start() + 1 if match else None


def matching_open(text, close):
    depth = 0
    for k in range(close, -1, -1):
        if text[k] == ")":
            depth += 1
        elif text[k] == "(":
            depth -= 1
            if depth == 0:
                return k
    return None


def top_level_find(text, token, single=False):
    """The first place of token outside parentheses; with single, a lone ':' (not '::')."""
    depth = 0
    k = 0
    while k < len(text):
        c = text[k]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif depth == 0 and text.startswith(token, k):
            if not single or (text[k - 1:k] != ":" and text[k + 1:k + 2] != ":"):
                return k
            k += 2 if text.startswith("::", k) else 1
            continue
        k += 1
    return None


def classify(header):
    """What a '{' opens at namespace or class scope: 'function', 'scope' or 'data'."""
    h = " ".join(header.split())
    if not h:
        return "data"
    if re.search(r"\bnamespace(?:\s+[\w:]+)?$|\bextern\s*$", h):
        return "scope"
    if CONTROL.search(h):
        return "data"
    sig = strip_signature_tail(h)
    if sig.endswith(")"):
        start = matching_open(sig, len(sig) - 1)
        if start is not None and NAME.search(sig[: start + 1]):
            return "function"
    if TYPE_KEYWORD.search(h) and "=" not in without_template_parameters(h):
        return "scope"
    return "data"


def without_template_parameters(header):
    """The header with its leading "template <...>" lists taken out (their defaults hold '=')."""
    h = header
    while True:
        match = re.match(r"\s*template\s*<", h)
        if not match:
            return h
        depth, k = 1, match.end()
        while k < len(h) and depth:
            depth += {"<": 1, ">": -1}.get(h[k], 0)
            k += 1
        h = h[k:]


def function_name(header):
    sig = strip_signature_tail(" ".join(header.split()))
    start = matching_open(sig, len(sig) - 1)
    match = NAME.search(sig[: start + 1]) if start is not None else None
    return match.group(1) if match else sig


def scan(text):
    """Yields (name, first line, last line) of every function body, lines counted from 1."""
    code = blank_code(text)
    stack = []  # (kind, header, first offset) of every open brace
    header_start = 0  # where the text before the next brace at this level begins
    k = 0
    n = len(code)
    while k < n:
        c = code[k]
        if c == "{":
            inside_function = any(kind in ("function", "data") for kind, _, _ in stack)
            if inside_function:
                stack.append(("block", None, None))
            else:
                header = code[header_start:k]
                if header.count("(") > header.count(")") or is_initializer_member(header):
                    # A braced default argument or lambda inside a parameter list, or a braced
                    # member of a constructor's initializer list: part of the header.
                    k = skip_braces(code, k)
                    continue
                kind = classify(header)
                first = first_code_offset(code, header_start, k)
                stack.append((kind, header, first))
            k += 1
            header_start = k
            continue
        if c == "}":
            if stack:
                kind, header, first = stack.pop()
                if kind == "function":
                    yield (function_name(header), line_of(code, first), line_of(code, k))
            k += 1
            header_start = k
            continue
        if c == ";" and not any(kind in ("function", "data") for kind, _, _ in stack):
            header_start = k + 1
        elif c == ":" and not any(kind in ("function", "data") for kind, _, _ in stack):
            # "public:" and its kin end a header inside a class.
            if code[k + 1 : k + 2] != ":" and re.search(r"\b(?:public|private|protected)\s*$",
                                                        code[header_start:k]):
                header_start = k + 1
        k += 1


def is_initializer_member(header):
    """Whether a header ends in a member of a constructor's initializer list, before its '{'."""
    h = " ".join(header.split())
    if not re.search(r"[\w>]$", h):
        return False
    colon = top_level_find(h, ":", single=True)
    return (colon is not None and strip_signature_tail(h[:colon]).endswith(")")
            and "=" not in h[colon:])


def skip_braces(code, k):
    depth = 0
    while k < len(code):
        if code[k] == "{":
            depth += 1
        elif code[k] == "}":
            depth -= 1
            if depth == 0:
                return k + 1
        k += 1
    return k


def first_code_offset(code, start, end):
    """Where a header's code begins, past macro calls on lines of their own (they end with no
    semicolon, so the text before a function can hold them)."""
    k = start
    while k < end:
        if code[k].isspace():
            k += 1
            continue
        line_end = code.find("\n", k, end)
        if line_end < 0 or not MACRO_LINE.match(code[k:line_end]):
            return k
        k = line_end + 1
    return end


def line_of(code, offset):
    return code.count("\n", 0, offset) + 1


def has_marker(lines, first_line):
    """True when the comment block right above the function's first line holds the marker."""
    k = first_line - 2
    while k >= 0 and lines[k].strip().startswith(("//", "/*", "*")):
        if MARKER in lines[k]:
            return True
        k -= 1
    return False


def source_files(root, folders):
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(dirpath, name)


def library_folders(root):
    return [name for name in sorted(os.listdir(root))
            if os.path.isdir(os.path.join(root, name)) and not name.startswith(".")
            and name not in NOT_LIBRARIES and not os.path.isfile(os.path.join(root, name, "CMakeCache.txt"))]


def main(argv):
    limit, list_over = DEFAULT_LIMIT, None
    args = list(argv)
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--limit":
            limit = int(args.pop(0))
        elif option == "--list":
            list_over = int(args.pop(0))
        else:
            print(f"check_function_length: unknown option {option}")
            return 2
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    folders = args[1:] or library_folders(root)
    failures = 0
    count = 0
    for path in source_files(root, folders):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.split("\n")
        rel = os.path.relpath(path, root)
        for name, first, last in scan(text):
            count += 1
            length = last - first + 1
            if list_over is not None:
                if length > list_over:
                    mark = " (long: stated)" if has_marker(lines, first) else ""
                    print(f"{length:5d} {rel}:{first}: {name}{mark}")
            elif length > limit and not has_marker(lines, first):
                print(f"{rel}:{first}: {name} is {length} lines (over {limit}); split it into "
                      f'named steps or state why it stays whole in a "// {MARKER}" comment above it')
                failures += 1
    if list_over is None:
        print(f"check_function_length: {count} functions, {failures} over {limit} lines "
              "without a reason")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what the root .clang-format makes of it, and
# names the places. With --fix, formats those files in place instead.
# Usage: scripts/check-format.sh [--fix] [source root]
set -euo pipefail
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The style file is written for clang-format 14; other versions break lines differently.
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)"
  exit 77
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files; ignored ones (the build trees) are left out.
  while IFS= read -r -d '' f; do
    case "$f" in */fixture/* | */fixtures/*) continue ;; esac  # inputs of tests, kept as written
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' '*.inc')
else
  while IFS= read -r -d '' f; do
    files+=("$f")
  done < <(find . \( -path ./build -o -name fixture -o -name fixtures \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0)
fi

if [ "$fix" = 1 ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
if ! "$tool" --dry-run -Werror "${files[@]}"; then
  echo "check-format: sources differ from the project's style; scripts/check-format.sh --fix formats them"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"

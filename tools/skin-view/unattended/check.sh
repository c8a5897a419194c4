#!/bin/sh
# skin-view <skin> --screenshot never waits for a click: a skin whose load logs an error ends
# with its "did not load" message, one that asks for its information report writes its
# picture; both reports go to standard error. Arguments: the tool, a folder to write into.
tool=$1 out=$2 here=$(dirname "$0")
mkdir -p "$out" || exit 1
fail() { echo "FAIL: $*"; cat "$out/stderr"; exit 1; }

rm -f "$out/error.png"
timeout 20 "$tool" "$here/error.wexml" --screenshot "$out/error.png" 2>"$out/stderr"
rc=$?
[ $rc -eq 1 ] || fail "the erroring skin: exit $rc, not 1"
grep -q "the skin did not load" "$out/stderr" || fail "no \"did not load\" message"
grep -q "WEXML Loading Error" "$out/stderr" || fail "the error report is not on standard error"
[ ! -e "$out/error.png" ] || fail "a picture of a skin that did not load"

rm -f "$out/info.png"
timeout 20 "$tool" "$here/info.wexml" --screenshot "$out/info.png" 2>"$out/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the show_info skin: exit $rc, not 0"
grep -q "WEXML Info" "$out/stderr" || fail "the information report is not on standard error"
[ -s "$out/info.png" ] || fail "no picture of the show_info skin"
echo "both returned without input"

#!/usr/bin/env bash
# folion.exe under wine, as a Windows user runs it: a Chinese folder name on the command line,
# the output beside the source, the same entries and data files as the Linux command gives for
# the same tree, and the exit statuses.
#   folion_exe_test.sh FOLION_EXE LINUX_FOLION
set -euo pipefail
exe=$1
linux_folion=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# The entries of a dictionary source text, one per line, sorted: the order follows the
# platform's listing, which under wine is not the Linux order.
entries() {
    iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' |
        awk '/^<\/>$/ { print entry; entry = ""; next } { entry = entry "\x01" $0 }' | sort
}

mkdir -p "$work/windows/示例" "$work/linux/示例"
cp -r "$root/examples/site/." "$work/windows/示例/"
cp -r "$root/examples/site/." "$work/linux/示例/"
"$linux_folion" -q "$work/linux/示例"

status=0
(cd "$work/windows" && wine "$exe" -q '示例') >"$work/out.txt" 2>"$work/err.txt" || status=$?
check "a relative Chinese path converts (exit 0)" test "$status" -eq 0
check "nothing printed with -q" test ! -s "$work/out.txt" -a ! -s "$work/err.txt"
check "the same entries as the Linux command" \
    cmp -s <(entries "$work/windows/mdxData/txt/coverted.txt") <(entries "$work/linux/mdxData/txt/coverted.txt")
check "the same data files" diff -r "$work/windows/mdxData/data" "$work/linux/mdxData/data"
check "no temporary file left" test "$(ls -A "$work/windows/mdxData/txt")" = coverted.txt
check "no lock left" test "$(ls -A "$work/windows/mdxData")" = "$(printf 'data\ntxt')"

status=0
wine "$exe" 'Z:\no\such\folder' >"$work/out.txt" 2>"$work/err.txt" || status=$?
check "a missing folder exits 2" test "$status" -eq 2
check "and says so, as typed" grep -q '找不到源文件夹：Z:\\no\\such\\folder' "$work/err.txt"

status=0
wine "$exe" --help >"$work/out.txt" 2>&1 || status=$?
check "--help exits 0" test "$status" -eq 0
check "--help shows the usage in Chinese" grep -q '用法：folion' "$work/out.txt"
LC_ALL=C.UTF-8 wine "$exe" --help >"$work/out.txt" 2>&1 || true
check "and in English under another locale" grep -q 'Usage: folion' "$work/out.txt"

status=0
wine "$exe" --no-such-option x >/dev/null 2>"$work/err.txt" || status=$?
check "a usage error exits 2" test "$status" -eq 2
check "with a hint to --help" grep -q 'folion --help' "$work/err.txt"

echo "$failures failed"
test "$failures" -eq 0

#!/usr/bin/env bash
# fuzz/run.sh [--build DIR] [--seconds N] [TARGET...]: runs each fuzz target (all of them when none
# is named) for N seconds (default 10), one after another, starting from fuzz/seeds and the
# corpus that earlier runs kept in DIR/fuzz-corpus. Prints one line per target; exits non-zero
# when a target breaks an invariant or a sanitizer reports, leaving the input that did it in
# DIR/fuzz-artifacts.
#
# The targets come from a clang build with -DFOLION_FUZZ=ON (default DIR: build-asan, as
# ./test.sh makes it). FOLION_FUZZ_KNOWN="RULE|RULE..." names invariants already reported as
# broken (the text after "invariant broken: "): inputs that break one are set aside and the run
# goes on, so that a long run can look past a known fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan
seconds=10
targets=()
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$(realpath "$2"); shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        -h | --help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(LineReaderFuzzer PageConverterFuzzer RewriterFuzzer TextScanFuzzer
    DictionaryWriterFuzzer HtmlTokenizerFuzzer)

# The page converter's runs rename over their last output: on a disk, each rename waits for the
# data to be written. A folder in memory keeps the targets busy with the code instead.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

status=0
for target in "${targets[@]}"; do
    corpus=$build/fuzz-corpus/$target
    artifacts=$build/fuzz-artifacts/$target/
    log=$build/fuzz-$target.log
    mkdir -p "$corpus" "$artifacts"
    result=ok
    "$build/fuzz/$target" -max_total_time="$seconds" -dict="$root/fuzz/html.dict" \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$root/fuzz/seeds/$target" \
        >"$log" 2>&1 || { result=FAILED; status=1; }
    execs=$(sed -n "s/^stat::number_of_executed_units: *//p" "$log" | tail -1)
    printf '%-20s %6s s %10s execs %6s in corpus  %s\n' "$target" "$seconds" "${execs:-?}" \
        "$(find "$corpus" -type f | wc -l)" "$result"
    if [ "$result" != ok ]; then
        grep -E 'invariant broken|ERROR: |runtime error|Test unit written' "$log" | head -5 | sed 's/^/    /'
    fi
done
exit "$status"

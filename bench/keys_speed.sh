#!/usr/bin/env bash
# bench/keys_speed.sh [SOURCE_TEXT] [RUNS]: the CPU of the keys people type on a dictionary
# source text (default: python3.11-doc's, converted once under $TMPDIR/folion-keys-speed), each
# step apart: the tokenizer alone, the pages read for keys, the keys kept, the keys handed out.
# Builds bench/KeysSpeed.cpp in build-bench/ (Release, -DFOLION_BENCH=ON). Pin it to a core that
# nothing else uses, or the least of five runs still wanders:
#
#   taskset -c 2 bench/keys_speed.sh                            # python3.11-doc, 5 runs
#   taskset -c 2 bench/keys_speed.sh mdxData/txt/coverted.txt 10
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${2:-5}
export LC_ALL=C.UTF-8

cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLION_TESTS=OFF \
    -DFOLION_BENCH=ON >/dev/null
cmake --build "$root/build-bench" --target folion folion-keys-speed >/dev/null

text=${1:-}
if [ -z "$text" ]; then
    work=${TMPDIR:-/tmp}/folion-keys-speed
    text=$work/mdxData/txt/coverted.txt
    if [ ! -f "$text" ]; then
        mkdir -p "$work"
        [ -d "$work/site" ] || cp -rL /usr/share/doc/python3.11/html "$work/site"
        (cd "$work" && "$root/build-bench/cli/folion" -q site)
    fi
fi
"$root/build-bench/bench/folion-keys-speed" "$text" "$runs"

#!/usr/bin/env bash
# ./run.sh [SOURCE_DIR]: builds Folion's command if needed and converts SOURCE_DIR (the sample
# site examples/site when none is given). The output lands beside the source folder, in mdxData.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/tools/deps.sh"
install_build_tools

if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$root/build" --target folion >/dev/null

source_dir=${1:-$root/examples/site}
status=0
"$root/build/cli/folion" "$source_dir" || status=$?
if [ "$status" -le 1 ]; then
    parent=$(cd "$(dirname "$source_dir")" && pwd)
    echo "输出：$parent/mdxData（txt/coverted.txt 与 data/）"
fi
exit "$status"

#!/usr/bin/env bash
# ./run.sh [SOURCE_DIR]: builds Folion's command if needed and converts SOURCE_DIR (the sample
# site examples/site when none is given). The output lands beside the source folder, in mdxData;
# the command's summary names it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/tools/deps.sh"
install_build_tools

if [ ! -f "$root/build/build.ninja" ]; then
    quietly cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
quietly cmake --build "$root/build" --target folion

exec "$root/build/cli/folion" "${1:-$root/examples/site}"

#!/usr/bin/env bash
# ./test.sh: installs what this machine lacks (apt, as root), builds Folion for Linux and, with
# MinGW-w64, for Windows, and runs every test: the unit and end-to-end tests on both platforms
# (the Windows ones under wine, the Linux ones once more under AddressSanitizer and
# UndefinedBehaviorSanitizer), the Linux window's tests (offscreen, and screenshots under Xvfb),
# a short run of each fuzz target, the sample run of ./run.sh, and the dialog's GUI test under
# Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
. tools/deps.sh

step() { printf '\n== %s\n' "$*"; }

step "Installing the packages this machine lacks"
install_test_tools
install_gui_tools
install_dictionary_readers
install_windows_tools
install_locales
ensure_locale zh_CN.UTF-8 UTF-8
ensure_locale zh_CN.GBK GBK

step "Format check (clang-format)"
# Every source file of the tree, without the build folders: a copy of the tree needs no git.
mapfile -t sources < <(find . \( -name 'build*' -o -name '.git' \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print | sort)
clang-format --dry-run -Werror "${sources[@]}"

step "Linux: build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLION_WERROR=ON >/dev/null
cmake --build build

step "Linux: unit and end-to-end tests"
ctest --test-dir build --output-on-failure

step "Linux: ASan and UBSan build (clang, with the fuzz targets)"
install_fuzz_tools
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFOLION_WERROR=ON -DFOLION_SANITIZE=ON -DFOLION_FUZZ=ON >/dev/null
cmake --build build-asan

step "Linux: unit and end-to-end tests under ASan and UBSan"
LSAN_OPTIONS=suppressions=$root/tests/lsan.supp ctest --test-dir build-asan --output-on-failure

step "Fuzzing: a short run of each target"
fuzz/run.sh --build build-asan --seconds 10

step "./run.sh converts the sample site"
rm -rf examples/mdxData
./run.sh
test -s examples/mdxData/txt/coverted.txt
test -s examples/mdxData/data/logo.png

step "Windows: cross build (MinGW-w64)"
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DFOLION_WERROR=ON -DFOLION_GUI_TEST=ON \
    -DFOLION_LINUX_COMMAND="$root/build/cli/folion" >/dev/null
cmake --build build-win

step "Windows: tests under wine"
. tests/windows/wine_env.sh
start_wine
trap stop_wine EXIT
ctest --test-dir build-win --output-on-failure

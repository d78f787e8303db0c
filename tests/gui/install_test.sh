#!/usr/bin/env bash
# `cmake --install` puts folion-gui where a desktop finds it: the program, its .desktop file, and
# the icon in each hicolor size under the name the .desktop file gives.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/folion-gui.desktop
test -x "$prefix/bin/folion-gui"
test -f "$desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
test -x "$prefix/bin/$exec"
for size in 16 24 32 48 64 128 256; do
    file=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
    test "$(identify -format '%wx%h' "$file")" = "${size}x$size"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop"
fi
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"

#!/usr/bin/env bash
# GoldenDict smoke test: builds the sample site's dictionary with a picture that is one flat
# colour, lets Debian's GoldenDict (fresh HOME, under Xvfb) index it and look up "apple", and
# passes when the screen shows the picture. Saves the screenshot and prints its path.
#
# usage: goldendict_smoke.sh FOLION SAMPLE_SITE SCREENSHOT_DIR
set -euo pipefail
folion=$1 sample=$2 shots=$3
. "$(dirname "$0")/goldendict_lib.sh"
gd_begin

cp -r "$sample" "$work/site"
# 240 x 240 pixels of magenta: nothing else on GoldenDict's screen has that colour.
convert -size 240x240 xc:'#ff00ff' "$work/site/img/apple.png"
"$folion" --mdx -q "$work/site"
test -s "$work/mdxData/site.mdx"
test -s "$work/mdxData/site.mdd"

gd_look_up "$work/mdxData" apple
mkdir -p "$shots"
shot="$(cd "$shots" && pwd)/goldendict-smoke.png"
status=0
counts=$(gd_wait_for "$shot" 50000 '#ff00ff') || status=$?
echo "screenshot: $shot"
gd_check_indexed "$work/mdxData/site.mdx"
if [ $status -ne 0 ]; then
    echo "the entry's picture is not on the screen ($counts)" >&2
    cat "$work/goldendict.log" >&2
    exit 1
fi
echo "GoldenDict indexed the dictionary and shows apple with its picture ($counts)"

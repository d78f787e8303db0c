#!/usr/bin/env bash
# Takes the window's screenshots under Xvfb (after a run on a copy of the sample site) and checks
# that they hold a drawn window: more than a handful of colours, as text and the icon need.
set -euo pipefail
shooter=$1 output=$2 site=$3

rm -rf "$output"
mkdir -p "$output"
cp -r "$site" "$output/site"
# A page with a link to a page that is not there, so that the window lists a problem.
printf '<title>断开的链接</title>\r\n<body>\r\n<a href="gone.html">gone</a>\r\n</body>\r\n' \
    >"$output/site/broken.html"
xvfb-run -a -s "-screen 0 800x500x24" "$shooter" "$output" "$output/site"
for shot in window about window-dark; do
    file=$output/$shot.png
    colours=$(identify -format '%k' "$file")
    if [ "$colours" -lt 32 ]; then
        echo "FAIL: $file has only $colours colours"
        exit 1
    fi
done
echo "screenshots: $output/window.png $output/about.png $output/window-dark.png"

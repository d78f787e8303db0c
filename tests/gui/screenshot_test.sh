#!/usr/bin/env bash
# Takes the window's screenshots under Xvfb (after a run on a copy of the sample site) and checks
# that they hold a drawn window: more than a handful of colours, as text and the icon need; and
# that the window summed the run up in the locale's language.
set -euo pipefail
shooter=$1 output=$2 site=$3

rm -rf "$output"
mkdir -p "$output"
cp -r "$site" "$output/site"
# A page with a link to a page that is not there, so that the window lists a problem.
printf '<title>断开的链接</title>\r\n<body>\r\n<a href="gone.html">gone</a>\r\n</body>\r\n' \
    >"$output/site/broken.html"
# The desktop's opener, as "打开输出文件夹" calls it: here it only notes what it was asked to open.
mkdir -p "$output/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened.txt"\n' "$output" >"$output/bin/xdg-open"
chmod +x "$output/bin/xdg-open"
# The window remembers its options: here, apart from the user's own settings.
XDG_CONFIG_HOME=$output/config PATH=$output/bin:$PATH \
    xvfb-run -a -s "-screen 0 800x600x24" "$shooter" "$output" "$output/site" |
    tee "$output/shooter.log"
# Chinese when the first of LC_ALL, LC_MESSAGES and LANG that is set begins with "zh".
case ${LC_ALL:-${LC_MESSAGES:-${LANG:-}}} in
    zh*) summary='summary: 转换完成：' ;;
    *) summary='summary: Done: ' ;;
esac
if ! grep -q "^$summary" "$output/shooter.log"; then
    echo "FAIL: the summary does not begin with \"${summary#summary: }\" under this locale"
    exit 1
fi
for i in $(seq 50); do [ -s "$output/opened.txt" ] && break; sleep 0.1; done
opened=$(cat "$output/opened.txt" 2>/dev/null || true)
if [ "$opened" != "file://$output/mdxData" ]; then
    echo "FAIL: the output folder button opened \"$opened\", not file://$output/mdxData"
    exit 1
fi
if [ ! -s "$output/mdxData/site.mdx" ] || [ ! -s "$output/mdxData/site.mdd" ]; then
    echo "FAIL: the run left no dictionary in $output/mdxData"
    exit 1
fi
for shot in window about window-dark; do
    file=$output/$shot.png
    colours=$(identify -format '%k' "$file")
    if [ "$colours" -lt 32 ]; then
        echo "FAIL: $file has only $colours colours"
        exit 1
    fi
done
echo "screenshots: $output/window.png $output/about.png $output/window-dark.png"

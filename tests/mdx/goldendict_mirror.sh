#!/usr/bin/env bash
# GoldenDict shows a site as mirroring tools save it: a picture saved as "logo.png?v=2" (which
# the page names "logo.png%3Fv=2", as wget -k writes it), and, with --keep-styles, a background
# picture that a style sheet in a subfolder names two folders up, through an @import. Builds the
# dictionary, looks the page up in Debian's GoldenDict under Xvfb, and passes when the screen
# shows both pictures, each one flat colour. Saves the screenshot and prints its path.
#
# usage: goldendict_mirror.sh FOLION SCREENSHOT_DIR
set -euo pipefail
folion=$1 shots=$2
. "$(dirname "$0")/goldendict_lib.sh"
gd_begin

site=$work/mirror
mkdir -p "$site/img" "$site/css/sub"
cat >"$site/index.html" <<'PAGE'
<!DOCTYPE html>
<html><head><meta charset="utf-8">
<title>mirrored</title>
<link rel="stylesheet" href="css/sub/site.css?v=3">
</head><body>
<p>The logo, then the style sheet's background:</p>
<img src="img/logo.png%3Fv=2" width="200" height="200" alt="logo">
<div class="backdrop">&nbsp;</div>
</body></html>
PAGE
printf '@import "box.css";\n' >"$site/css/sub/site.css"
printf '.backdrop { width: 200px; height: 200px; background: url(../../img/backdrop.png) }\n' \
    >"$site/css/sub/box.css"
# Magenta and cyan: nothing else on GoldenDict's screen has these colours.
convert -size 200x200 xc:'#ff00ff' "$site/img/logo.png"
mv "$site/img/logo.png" "$site/img/logo.png?v=2"
convert -size 200x200 xc:'#00ffff' "$site/img/backdrop.png"
"$folion" --mdx --keep-styles -q "$site"
test -s "$work/mdxData/mirror.mdd"

gd_look_up "$work/mdxData" mirrored
mkdir -p "$shots"
shot="$(cd "$shots" && pwd)/goldendict-mirror.png"
status=0
counts=$(gd_wait_for "$shot" 30000 '#ff00ff' '#00ffff') || status=$?
echo "screenshot: $shot"
gd_check_indexed "$work/mdxData/mirror.mdx"
if [ $status -ne 0 ]; then
    echo "the logo and the style sheet's background are not both on the screen ($counts)" >&2
    cat "$work/goldendict.log" >&2
    exit 1
fi
echo "GoldenDict shows the logo saved as logo.png?v=2 and the style sheet's background ($counts)"

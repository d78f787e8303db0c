#!/usr/bin/env bash
# GoldenDict and the keys people type: builds a dictionary of two pages that both define a
# "join", lets Debian's GoldenDict (fresh HOME, under Xvfb) look up "join", which is no title,
# and clicks the first place of the hit list it shows. The place lies far down its page, right
# above a picture of one flat colour: the test passes when, after the click, that picture is at
# the top of the view, where the twin anchor of the place has put it. Saves both screenshots.
#
# usage: goldendict_keys.sh FOLION SCREENSHOT_DIR
set -euo pipefail
folion=$1 shots=$2
work=$(mktemp -d /tmp/folion-goldendict-keys-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site/img"
filler=$(for i in $(seq 80); do
    echo "<p>Line $i of the text above the function, so that its place is far below the top.</p>"
done)
cat >"$work/site/os.html" <<PAGE
<html><head><title>os.path — Pathname functions</title></head>
<body>
<h1>os.path — Pathname functions</h1>
$filler
<dl><dt id="os.path.join">os.path.join(path)</dt>
<dd><p><img src="img/mark.png"></p><p>Joins the parts.</p></dd></dl>
$filler
</body></html>
PAGE
cat >"$work/site/str.html" <<'PAGE'
<html><head><title>Text</title></head>
<body>
<h1>Text</h1>
<dl><dt id="str.join">str.join(iterable)</dt><dd><p>Joins strings.</p></dd></dl>
</body></html>
PAGE
# Magenta: nothing else on GoldenDict's screen has that colour.
convert -size 200x120 xc:'#ff00ff' "$work/site/img/mark.png"
"$folion" --mdx -q "$work/site"

export HOME="$work/home"
mkdir -p "$HOME/.config/goldendict"
cat >"$HOME/.config/goldendict/config" <<CONFIG
<config>
 <paths>
  <path recursive="0">$work/mdxData</path>
 </paths>
 <mediawikis/>
 <websites/>
</config>
CONFIG

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

goldendict join >"$work/goldendict.log" 2>&1 &
pids+=($!)

mkdir -p "$shots"
list="$(cd "$shots" && pwd)/goldendict-keys-hit-list.png"
place="$(cd "$shots" && pwd)/goldendict-keys-place.png"
magenta() {
    convert "$1" -fuzz 5% -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' \
        -format '%[fx:round(mean*w*h)]' info:
}
# The hit list: its links are the blue (#0000EE) text of the article, on the left.
link=""
for _ in $(seq 30); do
    sleep 2
    import -window root "$list" 2>/dev/null || continue
    link=$(convert "$list" -crop 430x400+0+140 +repage -fuzz 3% -fill black +opaque '#0000ee' \
        txt:- 2>/dev/null | grep -m1 -i '#0000EE' | cut -d: -f1 || true)
    [ -n "$link" ] && break
done
echo "hit list: $list"
if [ -z "$link" ]; then
    echo "GoldenDict shows no hit list for \"join\":" >&2
    cat "$work/goldendict.log" >&2
    exit 1
fi
if [ "$(magenta "$list")" -ge 1000 ]; then
    echo "the hit list shows the page itself, not its places" >&2
    exit 1
fi
x=$((${link%,*} + 2)) y=$((${link#*,} + 140))
xdotool mousemove "$x" "$y" click 1
shown=0
for _ in $(seq 15); do
    sleep 1
    import -window root "$place" 2>/dev/null || continue
    # The top of the article view only: the picture must be where the view begins.
    shown=$(convert "$place" -crop 430x200+0+95 +repage -fuzz 5% -fill black +opaque '#ff00ff' \
        -fill white -opaque '#ff00ff' -format '%[fx:round(mean*w*h)]' info:)
    [ "$shown" -ge 15000 ] && break
done
echo "place: $place"
if [ "$shown" -lt 15000 ]; then
    echo "the click on the hit list did not land at the place ($shown magenta pixels at the top)" >&2
    exit 1
fi
echo "GoldenDict shows the hit list of \"join\", and its first link lands at the place"

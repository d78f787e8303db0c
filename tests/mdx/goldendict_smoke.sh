#!/usr/bin/env bash
# GoldenDict smoke test: builds the sample site's dictionary with a picture that is one flat
# colour, lets Debian's GoldenDict (fresh HOME, under Xvfb) index it and look up "apple", and
# passes when the screen shows the picture. Saves the screenshot and prints its path.
#
# usage: goldendict_smoke.sh FOLION SAMPLE_SITE SCREENSHOT_DIR
set -euo pipefail
folion=$1 sample=$2 shots=$3
work=$(mktemp -d /tmp/folion-goldendict-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

cp -r "$sample" "$work/site"
# 240 x 240 pixels of magenta: nothing else on GoldenDict's screen has that colour.
convert -size 240x240 xc:'#ff00ff' "$work/site/img/apple.png"
"$folion" --mdx -q "$work/site"
test -s "$work/mdxData/site.mdx"
test -s "$work/mdxData/site.mdd"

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

goldendict apple >"$work/goldendict.log" 2>&1 &
pids+=($!)

mkdir -p "$shots"
shot="$(cd "$shots" && pwd)/goldendict-smoke.png"
magenta=0
for _ in $(seq 30); do
    sleep 2
    import -window root "$shot" 2>/dev/null || continue
    magenta=$(convert "$shot" -fuzz 5% -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$magenta" -ge 50000 ] && break
done
echo "screenshot: $shot"
if ! grep -q "Building the index for dictionary: $work/mdxData/site.mdx" "$work/goldendict.log"; then
    echo "GoldenDict did not index the dictionary:" >&2
    cat "$work/goldendict.log" >&2
    exit 1
fi
if [ "$magenta" -lt 50000 ]; then
    echo "the entry's picture is not on the screen ($magenta magenta pixels)" >&2
    cat "$work/goldendict.log" >&2
    exit 1
fi
echo "GoldenDict indexed the dictionary and shows apple with its picture ($magenta pixels)"

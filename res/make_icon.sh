#!/bin/sh
# Draws the Folion icon (a page with a folded corner on a blue tile, with the
# character 词 on it) and packs res/Folion.ico: 48x48, 32x32 and 16x16, each at
# 4, 8 and 24 bits per pixel, with a 1-bit transparency mask.
#
# With --png DIR it writes the PNG pictures of the Linux window's icon instead, one per
# hicolor size (DIR/folion-SIZE.png).
#
# Needs ImageMagick 6 (/usr/bin/convert), the WenQuanYi Micro Hei font
# (fonts-wqy-microhei) and Python 3. The generated Folion.ico is checked in, so
# a normal build does not run this script.
set -eu

CONVERT=${CONVERT:-/usr/bin/convert}
FONT=${FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

BLUE='#1E5AA8'
FOLD='#A9C3E6'
PAGE='#FFFFFF'
LINE='#1E5AA8'

# draw SIZE: writes $TMP/SIZE.png (RGBA). Coordinates are given on a 48-pixel
# grid and scaled; the 16-pixel image gets lines instead of the glyph.
draw() {
    size=$1
    case $size in
    48) s=1 ;;
    32) s=0.6667 ;;
    16) s=0.3333 ;;
    *) s=$(awk "BEGIN { printf \"%.4f\", $size / 48 }") ;;
    esac
    if [ "$size" = 16 ]; then
        "$CONVERT" -size 16x16 xc:none \
            -fill "$BLUE" -draw 'roundrectangle 0,0 15,15 3,3' \
            -fill "$PAGE" -draw 'polygon 3,1 10,1 13,4 13,14 3,14' \
            -fill "$FOLD" -draw 'polygon 10,1 10,4 13,4' \
            -fill "$LINE" -draw 'rectangle 5,6 11,6' \
                          -draw 'rectangle 5,8 11,8' \
                          -draw 'rectangle 5,10 11,10' \
                          -draw 'rectangle 5,12 9,12' \
            "PNG32:$TMP/$size.png"
        return
    fi
    pt=$(awk "BEGIN { printf \"%d\", 24 * $s + 0.5 }")
    dy=$(awk "BEGIN { printf \"%+d\", 3 * $s + 0.5 }")
    "$CONVERT" -size "${size}x${size}" xc:none \
        -draw "scale $s,$s fill $BLUE roundrectangle 1,1 46,46 8,8" \
        -draw "scale $s,$s fill $PAGE polygon 9,5 31,5 39,13 39,43 9,43" \
        -draw "scale $s,$s fill $FOLD polygon 31,5 31,13 39,13" \
        -font "$FONT" -pointsize "$pt" -fill "$BLUE" -gravity center \
        -annotate "+0$dy" '词' \
        "PNG32:$TMP/$size.png"
}

# split SIZE: per-depth colour images (transparent pixels later become black)
# and one mask (white = opaque).
split() {
    size=$1
    src=$TMP/$size.png
    "$CONVERT" "$src" -alpha extract -threshold 50% -depth 8 "pgm:$TMP/$size.mask.pgm"
    # Opaque pixels only matter; fill the rest with the tile colour so that it
    # does not take a palette slot. One slot is kept free for black.
    "$CONVERT" "$src" -channel A -threshold 50% +channel -background "$BLUE" -alpha remove \
        +dither -colors 15 -depth 8 "ppm:$TMP/$size.4.ppm"
    "$CONVERT" "$src" -channel A -threshold 50% +channel -background "$BLUE" -alpha remove \
        +dither -colors 255 -depth 8 "ppm:$TMP/$size.8.ppm"
    "$CONVERT" "$src" -channel A -threshold 50% +channel -background "$BLUE" -alpha remove \
        -depth 8 "ppm:$TMP/$size.24.ppm"
}

if [ "${1:-}" = --png ]; then
    for size in 16 24 32 48 64 128 256; do
        draw "$size"
        "$CONVERT" "$TMP/$size.png" -strip "PNG32:$2/folion-$size.png"
    done
    exit 0
fi

OUT=${1:-"$HERE/Folion.ico"}
args=
for size in 48 32 16; do
    draw "$size"
    split "$size"
    for bpp in 24 8 4; do
        args="$args $bpp:$TMP/$size.$bpp.ppm:$TMP/$size.mask.pgm"
    done
done

# shellcheck disable=SC2086
python3 "$HERE/pack_ico.py" "$OUT" $args
if [ -n "${KEEP_PNG:-}" ]; then
    cp "$TMP"/48.png "$TMP"/32.png "$TMP"/16.png "$KEEP_PNG"/
fi

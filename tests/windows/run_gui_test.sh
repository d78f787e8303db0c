#!/usr/bin/env bash
# The GUI test of Folion.exe under wine and Xvfb.
#
#   run_gui_test.sh --folion Folion.exe --driver gui_driver.exe --probe menu_probe.dll \
#                   --linux-folion build/cli/folion --output DIR
#
# Builds the source trees the driver needs in a temporary folder that wine sees as drive T:
# (so that a run gone wrong cannot walk the real file system), starts Xvfb, runs the driver,
# takes the screenshots it asks for (DIR/screenshot-main.png, DIR/screenshot-about.png and
# DIR/screenshot-summary.png, the message after a run with a problem), and
# compares what the dialog wrote with what the Linux command writes for the same trees. Exits
# non-zero when any check failed.
#
# The wine prefix is the test's own (FOLION_GUI_WINEPREFIX, by default beside DIR): a wine
# server started without a display, as the other Windows tests start theirs, cannot show windows.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
folion_exe= driver_exe= probe_dll= linux_folion= out=
while [ $# -gt 0 ]; do
    case $1 in
        --folion) folion_exe=$2 ;;
        --driver) driver_exe=$2 ;;
        --probe) probe_dll=$2 ;;
        --linux-folion) linux_folion=$2 ;;
        --output) out=$2 ;;
        *) echo "run_gui_test.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
build=$root/build-win
: "${folion_exe:=$build/app/Folion.exe}" "${driver_exe:=$build/app/gui_driver.exe}"
: "${probe_dll:=$build/app/menu_probe.dll}" "${out:=$build/app/gui-test}"
[ -n "$linux_folion" ] || linux_folion=$root/build/cli/folion

failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
pass() { echo "ok - $*"; }

for file in "$folion_exe" "$driver_exe" "$probe_dll" "$linux_folion"; do
    [ -f "$file" ] || { echo "run_gui_test.sh: missing $file" >&2; exit 2; }
done
# Without the generated locale wine cannot open a file with a Chinese name.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    echo "run_gui_test.sh: the zh_CN.UTF-8 locale is missing (localedef -i zh_CN -f UTF-8 zh_CN.UTF-8)" >&2
    exit 2
fi

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d /tmp/folion-gui.XXXXXX)

export WINEPREFIX=${FOLION_GUI_WINEPREFIX:-$(dirname "$out")/gui-wineprefix}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
drive=$WINEPREFIX/dosdevices/t:

xvfb= watcher= wine_started=
cleanup() {
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    [ -n "$wine_started" ] && wineserver -k >/dev/null 2>&1
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -f "$drive"
    rm -rf "$work"
}
trap cleanup EXIT

# ---- The source trees --------------------------------------------------------------------------

# page FILE TITLE BODY...: an ASCII page with CR LF line ends.
page() {
    local file=$1 title=$2
    shift 2
    mkdir -p "${file%/*}"
    {
        printf '<html>\r\n<head>\r\n<title>%s</title>\r\n</head>\r\n<body>\r\n' "$title"
        printf '%s\r\n' "$@"
        printf '</body>\r\n</html>\r\n'
    } >"$file"
}

# The tree whose output is compared with the Linux command's: folders, links across them, a
# fragment, pictures, a style sheet, pages in GBK, UTF-8 and UTF-16LE, Chinese file names, a
# title over several lines, a page without a title and a folder whose name begins with a dot.
make_compared_tree() {
    local site=$1
    page "$site/index.html" 'Folion GUI test &amp; index' \
        '<link rel="stylesheet" href="css/style.css">' \
        '<h1><img src="img/logo.png" alt="logo"> Index</h1>' \
        '<!-- a comment' 'over two lines -->' \
        '<p><a href="words/apple.html">apple</a>, <a href="words/fruit/banana.html#taste">banana</a></p>' \
        '<p><a href="words/gbk.html">gbk</a> <a href="words/utf16.html">utf-16</a> <a href="words/utf8.html">utf-8</a></p>' \
        '<p><a href="https://example.org/a.html">away</a> <a href="#top">top</a> <a href="notitle.html">no title</a></p>'
    page "$site/words/apple.html" 'Apple &#8212; a fruit' \
        '<p>An <b>apple</b>. See <a href="fruit/banana.html">banana</a> or <a href="../index.html#top">the index</a>.</p>'
    mkdir -p "$site/words/fruit"
    printf '<html><head><title>\r\n  Banana\r\n  split title\r\n</title></head>\r\n<body>\r\n<h2 id="taste">Taste</h2>\r\n<img src="banana.png">\r\n<p><a href="../apple.html">apple</a></p>\r\n</body></html>\r\n' \
        >"$site/words/fruit/banana.html"
    printf '<html><head><title>中文词条：苹果</title></head>\r\n<body>\r\n<p>苹果是一种水果。<a href="apple.html">apple</a></p>\r\n<img src="../中文目录/图片.png">\r\n</body></html>\r\n' |
        iconv -f UTF-8 -t GBK >"$site/words/gbk.html"
    printf '\xEF\xBB\xBF<html><head><title>带标记的 UTF-8 页面</title></head>\r\n<body>\r\n<p>中文 <a href="../中文目录/页面.html">页面</a></p>\r\n</body></html>\r\n' \
        >"$site/words/utf8.html"
    printf '<html><head><title>UTF-16 页面</title></head>\r\n<body>\r\n<p>链接：<a href="gbk.html">gbk</a></p>\r\n</body></html>\r\n' |
        iconv -f UTF-8 -t UTF-16LE | { printf '\xFF\xFE'; cat; } >"$site/words/utf16.html"
    mkdir -p "$site/中文目录"
    # Its picture's name is not ASCII: the page declares its encoding, so that every code page
    # reads the name it gives the picture (read as GBK, it names a picture the tree lacks).
    printf '<html><head><meta charset="utf-8"><title>Chinese folder page</title></head>\r\n<body>\r\n<p><img src="图片.png"></p>\r\n</body></html>\r\n' \
        >"$site/中文目录/页面.html"
    printf '<html><body>\r\n<p>no title at all</p>\r\n</body></html>\r\n' >"$site/notitle.html"
    mkdir -p "$site/img" "$site/css" "$site/.hidden"
    printf '\x89PNG\r\n\x1a\nlogo' >"$site/img/logo.png"
    printf '\x89PNG\r\n\x1a\nbanana' >"$site/words/fruit/banana.png"
    printf '\x89PNG\r\n\x1a\n中文' >"$site/中文目录/图片.png"
    printf 'body { font-family: serif; }\r\n' >"$site/css/style.css"
    page "$site/.hidden/secret.html" 'Never converted'
}

# Big enough that a run lasts a while under wine: the driver watches the caption and the button
# during it, and stops it.
make_big_tree() {
    local pages=$1 folder file next
    for folder in $(seq -w 1 40); do
        mkdir -p "$pages/f$folder"
        for file in $(seq -w 1 50); do
            printf -v next '%02d' $((10#$file % 50 + 1))
            printf '<html>\r\n<head>\r\n<title>Big page %s-%s</title>\r\n</head>\r\n<body>\r\n<p>Page %s of folder %s. <a href="p%s.html">next</a> <a href="../f01/p01.html#top">first</a></p>\r\n<img src="f%s-%s.png">\r\n<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.</p>\r\n</body>\r\n</html>\r\n' \
                "$folder" "$file" "$file" "$folder" "$next" "$folder" $((10#$file % 10)) \
                >"$pages/f$folder/p$file.html"
        done
        for file in 0 1 2 3 4 5 6 7 8 9; do
            printf 'data %s %s\n' "$folder" "$file" >"$pages/f$folder/f$folder-$file.png"
        done
    done
}

mkdir -p "$work/bin" "$work/work" "$work/markers" "$work/linux"
cp "$folion_exe" "$work/bin/Folion.exe"
cp "$folion_exe" "$work/bin/FolionCopy.exe"
cp "$driver_exe" "$work/bin/gui_driver.exe"
cp "$probe_dll" "$work/bin/menu_probe.dll"
make_compared_tree "$work/测试/网站"
make_big_tree "$work/big/pages"
page "$work/problems/src/index.html" 'Problems index' '<p><a href="missing.html">gone</a> <a href="b.html">b</a></p>'
page "$work/problems/src/b.html" 'Problems b' '<p>b</p>'
page "$work/blocked/src/a.html" 'Blocked a' '<p>a</p>'
printf 'not a folder\n' >"$work/blocked/mdxData"
# The Linux command converts copies, made before the dialog's runs change anything.
mkdir -p "$work/linux/测试" "$work/linux/big"
cp -a "$work/测试/网站" "$work/linux/测试/"
cp -a "$work/big/pages" "$work/linux/big/"

# ---- Xvfb and wine -----------------------------------------------------------------------------

for n in $(seq 87 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=:$n
        break
    fi
    kill "$xvfb" 2>/dev/null
    xvfb=
done
[ -n "$xvfb" ] || { echo "run_gui_test.sh: cannot start Xvfb" >&2; exit 2; }

wine_started=1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "# creating the wine prefix $WINEPREFIX"
    wineboot -i >>"$out/wine.log" 2>&1
fi
# Without a window manager, wine's own frames avoid a 2 s stall on every hide or close.
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$out/wine.log" 2>&1
fi
ln -sfn "$work" "$drive"

# ---- The driver, with the screenshots it asks for ----------------------------------------------

watch_markers() {
    local ready stage
    while :; do
        for ready in "$work"/markers/*.ready; do
            [ -e "$ready" ] || continue
            stage=$(basename "$ready" .ready)
            [ -e "$work/markers/$stage.done" ] && continue
            /usr/bin/import -window root png:- 2>>"$out/screenshot.log" |
                /usr/bin/convert - -trim +repage "$out/screenshot-$stage.png" 2>>"$out/screenshot.log"
            touch "$work/markers/$stage.done"
        done
        sleep 0.1
    done
}
watch_markers &
watcher=$!

started=$(date +%s)
LC_ALL=zh_CN.UTF-8 wine "$work/bin/gui_driver.exe" 'T:\' >"$out/gui_driver.log" 2>>"$out/wine.log"
driver_status=$?
cat "$out/gui_driver.log"
echo "# driver: exit $driver_status after $(($(date +%s) - started)) s"
kill "$watcher" 2>/dev/null
watcher=
grep -q '^[0-9]* passed, 0 failed$' "$out/gui_driver.log" && [ "$driver_status" -eq 0 ] ||
    fail "gui_driver.exe 的检查（退出码 $driver_status）"

for stage in main about summary; do
    shot=$out/screenshot-$stage.png
    size=$(/usr/bin/identify -format '%w %h' "$shot" 2>/dev/null)
    if [ -n "$size" ] && [ "${size% *}" -ge 200 ] && [ "${size#* }" -ge 60 ]; then
        pass "截图 $shot ($size)"
    else
        fail "截图 $shot"
    fi
done

# ---- The dialog's output against the Linux command's -------------------------------------------

# The entries of a dictionary source text, one per NUL-ended record, sorted: the walk's order
# follows each platform's listing, so only the set of entries has to agree.
entries() {
    iconv -f UTF-16 -t UTF-8 "$1" | LC_ALL=C awk 'BEGIN { RS = "</>\r\n"; ORS = "\0" } { print }' |
        LC_ALL=C sort -z
}

compare_output() {
    local name=$1 windows=$2 linux=$3
    if ! LC_ALL=zh_CN.UTF-8 "$linux_folion" --encoding GBK -q "$linux/$(basename "$windows")" \
        >"$out/linux-$name.log" 2>&1; then
        fail "$name: Linux 的 folion 转换失败"
        cat "$out/linux-$name.log"
        return
    fi
    local win_txt=$(dirname "$windows")/mdxData/txt/coverted.txt
    local linux_txt=$linux/mdxData/txt/coverted.txt
    if [ ! -f "$win_txt" ]; then
        fail "$name: 对话框没有写出 coverted.txt"
        return
    fi
    local count
    count=$(entries "$win_txt" | tr -cd '\0' | wc -c)
    if cmp -s <(entries "$win_txt") <(entries "$linux_txt"); then
        pass "$name: 对话框写出的 $count 个词条与 Linux 的 folion 相同（不计顺序）"
    else
        fail "$name: 词条与 Linux 的 folion 不同"
        diff <(entries "$win_txt" | tr '\0' '\036' | tr -d '\r' | sed 's/\x1e/\n----\n/g') \
            <(entries "$linux_txt" | tr '\0' '\036' | tr -d '\r' | sed 's/\x1e/\n----\n/g') | head -60
    fi
    if diff -r "$(dirname "$windows")/mdxData/data" "$linux/mdxData/data" >"$out/data-$name.diff"; then
        pass "$name: 数据文件夹的文件名和内容与 Linux 的 folion 相同（$(ls "$(dirname "$windows")/mdxData/data" | wc -l) 个文件）"
    else
        fail "$name: 数据文件夹与 Linux 的 folion 不同"
        head -20 "$out/data-$name.diff"
    fi
}

compare_output 测试网站 "$work/测试/网站" "$work/linux/测试"
compare_output big "$work/big/pages" "$work/linux/big"

if [ "$failures" -ne 0 ]; then
    echo "# wine log: $out/wine.log"
    echo "GUI test: $failures failed"
    exit 1
fi
echo "GUI test: all passed; screenshots in $out"

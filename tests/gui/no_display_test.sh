#!/usr/bin/env bash
# folion-gui without a display: one clear message and status 2, never Qt's abort. Both with no
# display named at all and with one named that no server answers, and in both languages: Chinese
# under a Chinese locale, English under another.
set -uo pipefail
gui=$1
failed=0

check() {
    local what=$1 locale=$2 expected=$3
    shift 3
    local err status
    err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANG -u LC_MESSAGES "$@" LC_ALL="$locale" \
        "$gui" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 2 ]; then
        echo "FAIL ($what, $locale): status $status, expected 2"
        failed=1
    fi
    # Qt's own notes on the display it could not open may come first.
    if [ "${err##*$'\n'}" != "folion-gui: $expected" ]; then
        echo "FAIL ($what, $locale): not the message about the display:"
        echo "$err"
        failed=1
    fi
}

chinese='找不到图形显示，无法打开窗口。请在桌面中运行 folion-gui，或改用 folion 命令。'
english='No graphical display: the window cannot open. Run folion-gui on a desktop, or use the folion command.'
for locale in zh_CN.UTF-8 C.UTF-8; do
    case $locale in zh*) expected=$chinese ;; *) expected=$english ;; esac
    check "no DISPLAY" "$locale" "$expected" -u DISPLAY
    # A display number no X server listens on.
    check "no server" "$locale" "$expected" DISPLAY=:987
done
exit $failed

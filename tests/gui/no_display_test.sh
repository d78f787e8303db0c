#!/usr/bin/env bash
# folion-gui without a display: one clear message and status 2, never Qt's abort. Both with no
# display named at all and with one named that no server answers.
set -uo pipefail
gui=$1
failed=0

check() {
    local what=$1
    shift
    local err status
    err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$gui" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 2 ]; then
        echo "FAIL ($what): status $status, expected 2"
        failed=1
    fi
    if ! grep -q '找不到图形显示' <<<"$err"; then
        echo "FAIL ($what): no message about the display:"
        echo "$err"
        failed=1
    fi
}

check "no DISPLAY" -u DISPLAY
# A display number no X server listens on.
check "no server" DISPLAY=:987
exit $failed

# Sourced by test.sh (and the GUI test): the wine environment in which the Windows build runs.
: "${root:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export WINEPREFIX=${WINEPREFIX:-$root/build-win/wineprefix}
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: the tests need neither, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

start_wine() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        # Without a window manager under Xvfb, wine's own window frames avoid a 2 s stall on
        # every hide or close.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        wineserver -w
    fi
    # A persistent server, started here, does not hold CTest's output pipe open after each test.
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 || true
}

stop_wine() {
    wineserver -k 2>/dev/null || true
}

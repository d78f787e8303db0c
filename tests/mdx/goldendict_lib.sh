# What the GoldenDict tests share: Debian's GoldenDict with a fresh HOME that reads one folder,
# under an Xvfb of its own, and the screen counted for a colour. Sourced; the caller sets
# `set -euo pipefail`.

# gd_begin: a scratch folder in $work, removed with the processes started here when the script
# ends.
gd_begin() {
    work=$(mktemp -d /tmp/folion-goldendict-XXXXXX)
    gd_pids=()
    trap gd_end EXIT
}

gd_end() {
    local pid
    for pid in "${gd_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}

# gd_look_up FOLDER WORD: starts GoldenDict on the dictionaries in FOLDER and looks WORD up.
gd_look_up() {
    local folder=$1 word=$2
    export HOME="$work/home"
    mkdir -p "$HOME/.config/goldendict"
    cat >"$HOME/.config/goldendict/config" <<CONFIG
<config>
 <paths>
  <path recursive="0">$folder</path>
 </paths>
 <mediawikis/>
 <websites/>
</config>
CONFIG
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    gd_pids+=($!)
    local _
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    goldendict "$word" >"$work/goldendict.log" 2>&1 &
    gd_pids+=($!)
}

# gd_pixels SHOT COLOUR: how many pixels of SHOT have COLOUR ('#ff00ff').
gd_pixels() {
    convert "$1" -fuzz 5% -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:round(mean*w*h)]' info:
}

# gd_wait_for SHOT MINIMUM COLOUR...: takes screenshots into SHOT every two seconds, for up to a
# minute, until each COLOUR covers at least MINIMUM pixels; prints the counts of the last one.
# Fails when they never do.
gd_wait_for() {
    local shot=$1 minimum=$2
    shift 2
    local _ colour counts all
    for _ in $(seq 30); do
        sleep 2
        import -window root "$shot" 2>/dev/null || continue
        counts=() all=1
        for colour in "$@"; do
            counts+=("$colour=$(gd_pixels "$shot" "$colour")")
            [ "${counts[-1]#*=}" -ge "$minimum" ] || all=0
        done
        [ $all -eq 1 ] && break
    done
    echo "${counts[*]}"
    [ $all -eq 1 ]
}

# gd_check_indexed MDX: whether GoldenDict built its index of MDX.
gd_check_indexed() {
    if ! grep -q "Building the index for dictionary: $1" "$work/goldendict.log"; then
        echo "GoldenDict did not index the dictionary:" >&2
        cat "$work/goldendict.log" >&2
        return 1
    fi
}

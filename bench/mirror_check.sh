#!/usr/bin/env bash
# bench/mirror_check.sh [options]: Folion on Python's documentation as mirroring tools save it.
#
# Serves Debian's python3.11-doc on 127.0.0.1 (python3 -m http.server), saves it with wget
# (-r -np -k -E -p, and the same without -k) and with httrack (its default options), and builds
# the dictionary of each mirror with `folion --mdx`, with and without --keep-styles and
# --used-files-only. For each it prints the .mdd's size and files, how many files no page uses,
# and whether every local src value, kept style sheet link and url(...) of a packed style sheet
# names a key of the .mdd (bench/mirror_check.py). Exits 1 when one does not.
#
# httrack's defaults fetch about one file a second: its mirror takes some ten minutes. The
# mirrors are kept in the work folder and reused by later runs.
#
#   --folion PATH   the command to check (default: build/cli/folion)
#   --work DIR      where the mirrors and dictionaries go (default: $TMPDIR/folion-mirrors)
#   --port N        the port to serve on (default: 18461)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folion=$root/build/cli/folion
work=${TMPDIR:-/tmp}/folion-mirrors
port=18461
while [ $# -gt 0 ]; do
    case $1 in
        --folion) folion=$(realpath "$2"); shift 2 ;;
        --work) work=$2; shift 2 ;;
        --port) port=$2; shift 2 ;;
        -h | --help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "bench/mirror_check.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

. "$root/tools/deps.sh"
install_mirror_tools
mkdir -p "$work"
work=$(realpath "$work")
export LC_ALL=C.UTF-8

server=""
stop_server() { [ -n "$server" ] && kill "$server" 2>/dev/null || true; }
trap stop_server EXIT
serve() {
    [ -n "$server" ] && return 0
    /usr/bin/python3 -m http.server --bind 127.0.0.1 "$port" --directory /usr/share/doc/python3.11/html \
        >"$work/server.log" 2>&1 &
    server=$!
    local _
    for _ in $(seq 50); do
        /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
            2>/dev/null && return 0
        sleep 0.2
    done
    echo "the server did not start" >&2
    exit 1
}

# mirror NAME COMMAND...: runs COMMAND in $work/NAME once; later runs reuse what it saved.
mirror() {
    local name=$1
    shift
    [ -f "$work/$name.complete" ] && return 0
    serve
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    local started=$SECONDS
    (cd "$work/$name" && "$@" >/dev/null 2>&1) || true
    echo "$name: saved in $((SECONDS - started)) s, $(find "$work/$name" -type f | wc -l) files"
    touch "$work/$name.complete"
}

url=http://127.0.0.1:$port/
mirror wget-k wget -r -np -k -E -p "$url"
mirror wget wget -r -np -E -p "$url"
mirror httrack httrack "$url" -O .

status=0
# check LABEL SOURCE OPTION...: converts SOURCE with --mdx, checks the dictionary, prints a line.
# With STRICT=0 a reference that names no key is shown but does not fail the check.
check() {
    local label=$1 source=$2
    shift 2
    local out=$work/out/$label
    rm -rf "$out"
    mkdir -p "$out"
    cp -r "$source" "$out/site"
    local summary
    summary=$("$folion" --mdx --name site "$@" "$out/site" | head -n1)
    local unused
    unused=$(echo "$summary" | grep -oE 'uses [0-9]+ of them|[0-9]+ files no page uses' |
        grep -oE '[0-9]+' || echo 0)
    local mdd=$out/mdxData/site.mdd
    # readmdict says on standard output that it lacks LZO, which Folion does not use.
    printf '%-18s %-32s .mdd %9s bytes, %3s files; no page uses %s\n' "$label" "${*:-(none)}" \
        "$(stat -c %s "$mdd")" "$(/usr/bin/python3 -c "from pyglossary.plugin_lib.readmdict import MDD
print(len(MDD('$mdd')))" | tail -n1)" "$unused"
    local checked=0
    /usr/bin/python3 "$root/bench/mirror_check.py" "$out/mdxData" site >"$out/check.txt" ||
        checked=$?
    grep -v '^LZO' "$out/check.txt" | sed 's/^/    /'
    [ $checked -ne 0 ] && [ "${STRICT:-1}" = 1 ] && status=1
    rm -rf "$out/site"
}

# Without -k, wget leaves the pages' links as the site wrote them: with -E, a link to
# "pydoctheme.css?2022.1" names no file of the mirror, which saved "pydoctheme.css?2022.1.css".
# Such a link stays as it is and is reported; it does not fail the check.
for source in "wget-k/127.0.0.1:$port" "wget/127.0.0.1:$port" "httrack/127.0.0.1_$port" httrack; do
    label=${source%%/*}
    [ "$source" = httrack ] && label="httrack project"
    [ "$label" = wget ] && label="wget without -k"
    for options in "" "--used-files-only" "--keep-styles" "--keep-styles --used-files-only"; do
        # shellcheck disable=SC2086
        STRICT=$([ "$label" = "wget without -k" ] && echo 0 || echo 1) \
            check "$label" "$work/$source" $options
    done
done
exit $status

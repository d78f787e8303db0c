#!/usr/bin/env bash
# bench/run.sh [options]: the speed and memory of `folion -q` on generated trees and on Debian's
# python3.11-doc, against the least any converter must do on the same tree.
#
# The floor of a tree: copy every file that is not a page into one flat folder (same-named files
# kept apart as numbered backups), and pass every page through `iconv -t UTF-16LE` into one file.
# A converter that reads, decodes and rewrites the same bytes cannot do much less. Goals, per
# tree: folion at most 1.0 times its floor (1.2 at 1,000 pages, where start-up counts); ten times
# the pages at most 10.5 times the time; peak memory at most 64 MB at 100,000 pages.
#
# A page saved on one line: `folion -q` on a site whose index page is one line of 100 MB (20 MB
# with --quick), with links to another page, to itself and to a picture. Goal: peak memory at
# most three times the line.
#
# When `folion --help` mentions --mdx, the same run also compares `folion --mdx` with `folion`
# alone on a generated tree and on Debian's python3.11-doc. Goals: the dictionary adds at most
# 30% to the run; peak memory at most 64 MB. When it mentions --titles-only too, the dictionary
# with titles alone is the one compared with the run, and the keys people type (the dictionary
# as --mdx builds it) must add at most 10% to it, within the same 64 MB.
#
#   --sizes "N ..."   page counts of the generated trees (default: 1000 10000 100000)
#   --quick           1000 and 10000 pages only, fewer repeats
#   --runs N          repeats per measurement (default: 10, 5, 3 as the trees grow)
#   --line-mb N       the size of the one-line page, in MB (default: 100)
#   --folion PATH     the command to measure (default: a Release build in build-bench/)
#   --cores LIST      run every measured command on these cores only (taskset -c LIST), as on
#                     a machine of that many cores: "0,1" for two
#   --work DIR        where trees and outputs go (default: $TMPDIR/folion-bench); trees are kept
#                     there and reused by later runs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sizes="1000 10000 100000"
line_mb=""
runs=""
folion=""
pin=""
work=${TMPDIR:-/tmp}/folion-bench
while [ $# -gt 0 ]; do
    case $1 in
        --sizes) sizes=$2; shift 2 ;;
        --quick) sizes="1000 10000"; runs=${runs:-3}; line_mb=${line_mb:-20}; shift ;;
        --line-mb) line_mb=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --folion) folion=$(realpath "$2"); shift 2 ;;
        --work) work=$2; shift 2 ;;
        --cores) pin="taskset -c $2"; shift 2 ;;
        -h | --help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "bench/run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

. "$root/tools/deps.sh"
install_bench_tools

if [ -z "$folion" ]; then
    if [ ! -f "$root/build-bench/build.ninja" ]; then
        quietly cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DFOLION_TESTS=OFF
    fi
    quietly cmake --build "$root/build-bench" --target folion
    folion=$root/build-bench/cli/folion
fi
mkdir -p "$work"
work=$(realpath "$work")
# Pages hold UTF-8 without a mark: the locale must read them as UTF-8.
export LC_ALL=C.UTF-8

runs_for() {  # runs_for PAGES
    if [ -n "$runs" ]; then
        echo "$runs"
    elif [ "$1" -le 2000 ]; then
        echo 10
    elif [ "$1" -le 20000 ]; then
        echo 5
    else
        echo 3
    fi
}

# tree_for PAGES: the generated tree of PAGES pages, made once; echoes its folder.
tree_for() {
    local pages=$1
    local dir=$work/tree-$pages
    local stamp
    stamp=$(sha1sum "$root/bench/make_tree.py" | cut -c1-12)
    if [ "$(cat "$dir/stamp" 2>/dev/null)" != "$stamp" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        echo "generating $pages pages..." >&2
        python3 "$root/bench/make_tree.py" "$dir/site" "$pages"
        echo "$stamp" >"$dir/stamp"
    fi
    echo "$dir"
}

# measure RUNS PREPARE COMMAND: the median wall time of COMMAND, PREPARE before each run, and
# its mean processor time (user and system), in seconds. On a busy machine the processor time
# shows the work itself when the wall time also shows the waiting.
measure() {
    local json=$work/hyperfine.json
    hyperfine --style none --warmup 1 --runs "$1" --prepare "$2" --export-json "$json" "$3" \
        >/dev/null
    python3 - "$json" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
print("%.3f %.3f" % (result["median"], result["user"] + result["system"]))
PY
}

# peak_mb COMMAND...: the peak resident memory of one run of COMMAND, in MB.
peak_mb() {
    local report=$work/time.txt
    /usr/bin/time -v -o "$report" "$@" >/dev/null
    awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$report"
}

# The floor's two steps, as one shell command run in the tree's folder.
floor_command() {
    cat <<'EOF'
mkdir -p floor/data &&
find site -type f ! -iname '*.htm' ! -iname '*.html' -exec cp --backup=numbered -t floor/data {} + &&
find site -type f \( -iname '*.htm' -o -iname '*.html' \) -print0 | sort -z |
    xargs -0 cat | iconv -f UTF-8 -t UTF-16LE >floor/coverted.txt
EOF
}

verdict() {  # verdict CONDITION: "ok" or "MISSED"
    if python3 -c "import sys; sys.exit(0 if ($1) else 1)"; then echo ok; else echo MISSED; fi
}

floor_command >"$work/floor.sh"
echo "folion: $folion"
echo "machine: $(nproc) cores${pin:+, measured on cores ${pin#taskset -c }}, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wall times are medians; cpu is the mean user + system time; ratio = folion / floor (wall)"
echo
printf '%-14s %9s %8s %9s %8s %6s %8s %8s %8s  %s\n' tree "folion s" "cpu s" "floor s" "cpu s" \
    ratio "x10 time" "x10 cpu" "peak MB" goals
previous=""
# floor_row NAME DIR RUNS PAGES: folion against the floor on DIR/site; PAGES (empty for a real
# tree) puts the row among the generated ones, ten times the pages against the row before.
floor_row() {
    local name=$1 dir=$2 n=$3 pages=$4
    cd "$dir"
    read -r folion_s folion_cpu < <(measure "$n" "rm -rf mdxData" "$pin $folion -q site")
    read -r floor_s floor_cpu < <(measure "$n" "rm -rf floor" "$pin bash $work/floor.sh")
    rm -rf mdxData
    peak=$(peak_mb $pin "$folion" -q site)
    ratio=$(python3 -c "print('%.2f' % ($folion_s / $floor_s))")
    growth="-"
    cpu_growth="-"
    # Start-up counts at 1,000 pages.
    local most=1.0
    if [ -n "$pages" ] && [ "$pages" -le 1000 ]; then most=1.2; fi
    goals="floor $(verdict "$ratio <= $most")"
    if [ -n "$pages" ] && [ -n "$previous" ]; then
        read -r previous_pages previous_s previous_cpu <<<"$previous"
        if [ "$pages" -eq $((previous_pages * 10)) ]; then
            growth=$(python3 -c "print('%.2f' % ($folion_s / $previous_s))")
            cpu_growth=$(python3 -c "print('%.2f' % ($folion_cpu / $previous_cpu))")
            goals="$goals, linear $(verdict "$growth <= 10.5")"
        fi
    fi
    if [ -n "$pages" ] && [ "$pages" -ge 100000 ]; then
        goals="$goals, memory $(verdict "$peak <= 64")"
    fi
    printf '%-14s %9s %8s %9s %8s %6s %8s %8s %8s  %s\n' "$name" "$folion_s" "$folion_cpu" \
        "$floor_s" "$floor_cpu" "$ratio" "$growth" "$cpu_growth" "$peak" "$goals"
    [ -n "$pages" ] && previous="$pages $folion_s $folion_cpu"
    rm -rf mdxData floor
}
for pages in $sizes; do
    floor_row "$pages pages" "$(tree_for "$pages")" "$(runs_for "$pages")" "$pages"
done
python_doc=/usr/share/doc/python3.11/html
# The output lands beside the source folder: work on a copy, with the doc's links to shared
# scripts followed.
if [ ! -d "$work/python-doc/site" ]; then
    mkdir -p "$work/python-doc"
    cp -rL "$python_doc" "$work/python-doc/site"
fi
floor_row "python3.11-doc" "$work/python-doc" "$(runs_for 2000)" ""

# ---- One long line ---------------------------------------------------------------------------

line_mb=${line_mb:-100}
line_dir=$work/long-line-$line_mb
if [ ! -f "$line_dir/site/index.html" ] ||
    [ "$line_dir/site/index.html" -ot "$root/bench/make_long_page.py" ]; then
    rm -rf "$line_dir"
    python3 "$root/bench/make_long_page.py" "$line_dir/site" "$line_mb"
fi
cd "$line_dir"
rm -rf mdxData
line_bytes=$(stat -c %s site/index.html)
line_peak=$(peak_mb $pin "$folion" -q site)
rm -rf mdxData
line_times=$(python3 -c "print('%.2f' % ($line_peak * 1048576 / $line_bytes))")
echo
printf '%-22s %9s %9s %9s  %s
' page "line MB" "peak MB" "x line" goals
printf '%-22s %9s %9s %9s  %s
' "one line" "$(python3 -c "print('%.1f' % ($line_bytes / 1048576))")" \
    "$line_peak" "$line_times" "memory $(verdict "$line_times <= 3")"

# ---- The dictionary --------------------------------------------------------------------------

if ! grep -q -- --mdx <<<"$("$folion" --help)"; then
    echo
    echo "folion --help does not mention --mdx: the dictionary comparison is skipped"
    exit 0
fi

# alternate RUNS COMMAND_A COMMAND_B: the median wall times of A and B, run in turns from a
# fresh output each time, so that a change in the machine's load falls on both alike.
alternate() {
    python3 - "$@" <<'PY'
import shutil, statistics, subprocess, sys, time
runs, commands = int(sys.argv[1]), sys.argv[2:]
times = [[] for _ in commands]
for run in range(runs + 1):  # the first round warms the caches
    for i, command in enumerate(commands):
        shutil.rmtree("mdxData", ignore_errors=True)
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True)
        if run > 0:
            times[i].append(time.perf_counter() - start)
print(" ".join("%.3f" % statistics.median(t) for t in times))
PY
}

titles_only=""
grep -q -- --titles-only <<<"$("$folion" --help)" && titles_only="--titles-only"

# mdx_row NAME DIR RUNS: `folion --mdx` against `folion` alone on DIR/site, with the titles alone
# and with its keys.
mdx_row() {
    local name=$1 dir=$2 n=$3
    cd "$dir"
    local plain_s titles_s keys_s plain_peak titles_peak keys_peak added keys_added
    read -r plain_s titles_s keys_s < <(alternate "$n" "$pin $folion -q site" \
        "$pin $folion -q --mdx $titles_only site" "$pin $folion -q --mdx site")
    rm -rf mdxData
    plain_peak=$(peak_mb $pin "$folion" -q site)
    rm -rf mdxData
    titles_peak=$(peak_mb $pin "$folion" -q --mdx $titles_only site)
    rm -rf mdxData
    keys_peak=$(peak_mb $pin "$folion" -q --mdx site)
    rm -rf mdxData
    added=$(python3 -c "print('%.0f' % (($titles_s / $plain_s - 1) * 100))")
    keys_added=$(python3 -c "print('%.0f' % (($keys_s / $titles_s - 1) * 100))")
    local goals="added $(verdict "$added <= 30"), memory $(verdict "$titles_peak <= 64")"
    [ -n "$titles_only" ] &&
        goals="$goals, keys $(verdict "$keys_added <= 10"), memory $(verdict "$keys_peak <= 64")"
    printf '%-22s %9s %9s %7s%% %9s %7s%% %9s %9s %9s  %s\n' "$name" "$plain_s" "$titles_s" \
        "$added" "$keys_s" "$keys_added" "$plain_peak" "$titles_peak" "$keys_peak" "$goals"
}

echo
# "--mdx s" is the dictionary with titles alone, "keys s" the one --mdx builds by default.
printf '%-22s %9s %9s %8s %9s %8s %9s %9s %9s  %s\n' tree "folion s" "--mdx s" added "keys s" \
    "keys" "peak MB" "--mdx MB" "keys MB" goals
mdx_pages=10000
for pages in $sizes; do [ "$pages" -eq 100000 ] && mdx_pages=100000; done
mdx_row "generated, $mdx_pages pages" "$(tree_for $mdx_pages)" "$(runs_for $mdx_pages)"

mdx_row "python3.11-doc" "$work/python-doc" "$(runs_for 2000)"

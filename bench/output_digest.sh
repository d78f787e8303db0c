#!/usr/bin/env bash
# bench/output_digest.sh FOLION [WORK_DIR]: one line per output file of FOLION over the three
# Debian documentation trees, a generated tree and the sample site, under the options that change
# what is written: the file's path and the SHA-256 of its bytes, and one for what the run said
# (under -v, every warning). Two builds write and say the same when their digests are the same:
#
#   bench/output_digest.sh old/cli/folion >old.txt
#   bench/output_digest.sh new/cli/folion >new.txt
#   diff old.txt new.txt
#
# The dictionaries carry the day they were built: compare digests made on the same day.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folion=$(realpath "$1")
work=${2:-${TMPDIR:-/tmp}/folion-digest}
mkdir -p "$work"
work=$(realpath "$work")
export LC_ALL=C.UTF-8

# tree NAME SOURCE: a copy of SOURCE, links followed, made once under WORK_DIR.
tree() {
    local dir=$work/trees/$1
    if [ ! -d "$dir/site" ]; then
        mkdir -p "$dir"
        cp -rL "$2" "$dir/site"
    fi
    echo "$dir"
}

octave=$(find /usr/share/doc -path '*octave.html/index.html' -print -quit 2>/dev/null)
declare -A sources=(
    [python]=/usr/share/doc/python3.11/html
    [octave]=${octave%/index.html}
    [gimp]=/usr/share/gimp/2.0/help/en
    [sample]=$root/examples/site
)
generated=$work/trees/generated
if [ ! -d "$generated/site" ]; then
    mkdir -p "$generated"
    python3 "$root/bench/make_tree.py" "$generated/site" 2000 >/dev/null
fi

option_sets=(
    ""
    "--mdx"
    "--mdx --titles-only"
    "--mdx --keep-styles --used-files-only"
    "--utf8 --keys-in-text"
)
for name in python octave gimp sample generated; do
    if [ "$name" = generated ]; then
        dir=$generated
    else
        [ -d "${sources[$name]}" ] || { echo "$name: no ${sources[$name]}" >&2; continue; }
        dir=$(tree "$name" "${sources[$name]}")
    fi
    for options in "${option_sets[@]}"; do
        rm -rf "$dir/mdxData"
        status=0
        (cd "$dir" && "$folion" -v $options site >"$work/said.txt" 2>&1) || status=$?
        echo "== $name [$options] exit $status"
        echo "$(sed "s|$work|WORK|g" "$work/said.txt" | sha256sum | cut -c1-64)  (what it said)"
        (cd "$dir/mdxData" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
    done
    rm -rf "$dir/mdxData"
done

#!/bin/sh
# Runs every example of a manual page or of the README, as a user would type
# it, and checks that it shows the output written under it.
#
# Usage: run_examples.sh BIN_DIR FILE
#
# The commands run one after another with sh, in a fresh empty directory
# that the pages call /home/ann/work, with the programs of BIN_DIR first on
# PATH, LC_ALL=C, TZ=UTC and no standard input; standard error goes with
# standard output. What they write is compared as a terminal shows it
# (show_like_terminal.awk); an example that shows the CRs pipes through od.
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
doc=$2
shown_dir=/home/ann/work

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/examples" "$tmp/work"
work=$(cd "$tmp/work" && pwd -P)

awk -v dir="$tmp/examples" -f "$here/extract_examples.awk" "$doc" || exit 1
count=$(ls "$tmp/examples" | grep -c '\.cmd$')
if [ "$count" -eq 0 ]; then
    echo "$doc: no example found"
    exit 1
fi

status=0
i=1
while [ "$i" -le "$count" ]; do
    cmd=$(cat "$tmp/examples/$i.cmd")
    (cd "$work" && PATH="$bin:$PATH" LC_ALL=C TZ=UTC timeout 60 sh -c "$cmd") \
        </dev/null >"$tmp/raw" 2>&1
    # The working directory shows under the name the pages give it.
    awk -v from="$work" -v to="$shown_dir" '
        { while ((k = index($0, from)) > 0)
              $0 = substr($0, 1, k - 1) to substr($0, k + length(from))
          print }' "$tmp/raw" | awk -f "$here/show_like_terminal.awk" >"$tmp/shown"
    if ! cmp -s "$tmp/examples/$i.out" "$tmp/shown"; then
        printf '%s: example %s: $ %s\n' "$doc" "$i" "$cmd"
        diff -u "$tmp/examples/$i.out" "$tmp/shown" | sed '1,2d'
        status=1
    fi
    i=$((i + 1))
done
[ "$status" -eq 0 ] && echo "$doc: $count examples give the output shown"
exit "$status"

#!/bin/sh
# Lints a manual page with every formatter at hand: mandoc -T lint and
# groff -man -ww -z. Any warning fails; so does having neither formatter.
#
# Usage: lint_page.sh PAGE
set -u
page=$1
status=0
checked=0
if command -v mandoc >/dev/null; then
    checked=1
    if ! out=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$out" ]; then
        printf '%s\n' "$out"
        status=1
    fi
fi
if command -v groff >/dev/null; then
    checked=1
    out=$(groff -t -man -ww -z "$page" 2>&1)
    if [ -n "$out" ]; then
        printf '%s\n' "$out"
        status=1
    fi
fi
if [ "$checked" -eq 0 ]; then
    echo "neither mandoc nor groff is installed: install mandoc"
    exit 1
fi
exit "$status"

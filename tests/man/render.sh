#!/bin/sh
# Renders one manual page as man shows it on an 80-column terminal and fails
# on any warning of man, tbl or groff (every groff warning class).
page=$1
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=mac,all -E UTF-8 -l "$page" 2>&1 >"$out")
if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings" >&2
    exit 1
fi
if ! grep -q '^NAME' "$out"; then
    echo "$page: rendered without a NAME section" >&2
    exit 1
fi

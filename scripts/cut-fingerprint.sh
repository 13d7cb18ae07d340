#!/bin/sh
# Compares the cutting results of two builds: runs each build's
# cut_fingerprint (replays of the shared CNC programs and random sequences of
# every tool kind) and fails when any fingerprint differs.
#
#   scripts/cut-fingerprint.sh BASE_BUILD_DIR NEW_BUILD_DIR
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 BASE_BUILD_DIR NEW_BUILD_DIR" >&2
    exit 2
fi
base=$(mktemp)
new=$(mktemp)
trap 'rm -f "$base" "$new"' EXIT
"$1/bench/cut_fingerprint" >"$base"
"$2/bench/cut_fingerprint" >"$new"
if diff "$base" "$new"; then
    echo "cut fingerprints identical ($(wc -l <"$new") cases)"
else
    echo "cut fingerprints differ" >&2
    exit 1
fi

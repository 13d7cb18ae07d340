#!/usr/bin/env bash
# Configures and builds one build tree with Ninja:
#   scripts/build.sh <dir> [cmake options...]
# JOBS sets the number of parallel jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}"

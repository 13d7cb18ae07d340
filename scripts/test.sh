#!/usr/bin/env bash
# Sets up a Debian 12 machine (as root), builds everything and runs every test:
# the normal Release build with the Java suite, then the C++ tests and the
# Java suite again in an AddressSanitizer + UndefinedBehaviorSanitizer build
# (compiled at -O1 -g1; the Java tests preload the sanitizer runtime).
# JOBS (default: the number of cores) caps the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"

scripts/install-deps.sh

scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/release --output-on-failure -j"$jobs"

scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVANTO_SANITIZE=ON -DSOLVANTO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "all tests passed"

#!/usr/bin/env bash
# Runs the model-file fuzzer: run_fuzzer.sh <fuzzer build dir> <work dir> [libFuzzer options...]
# Writes the seeds into <work dir>/seeds, fuzzes over <work dir>/corpus (kept
# between runs, new inputs go there) and the seeds, and leaves any crashing
# input in <work dir>/artifacts. No single allocation may reach 1 MB: the
# inputs stay far smaller, so the reader must never allocate for a count its
# file cannot hold.
set -euo pipefail
bin="$1"
work="$2"
shift 2
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
"$bin/model_file_seeds" "$work/seeds"
exec "$bin/model_file_fuzzer" -artifact_prefix="$work/artifacts/" -max_len=65536 -malloc_limit_mb=1 \
  -print_final_stats=1 "$@" "$work/corpus" "$work/seeds"

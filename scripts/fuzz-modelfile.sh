#!/usr/bin/env bash
# Fuzzes the model-file reader for a long run:
#   scripts/fuzz-modelfile.sh [seconds, default 3600] [libFuzzer options...]
# Builds the fuzzer with clang in build/fuzz-modelfile and runs it there; the
# corpus grows in build/fuzz-modelfile/work/corpus from one run to the next,
# and crashing inputs land in build/fuzz-modelfile/work/artifacts. Replay one
# with: build/fuzz-modelfile/model_file_fuzzer <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-3600}"
shift || true
clangxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$clangxx" ]; then
  echo "fuzz-modelfile: clang++ is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

dir=build/fuzz-modelfile
cmake -S tests/modelfile/fuzz -B "$dir" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j 2
tests/modelfile/fuzz/run_fuzzer.sh "$dir" "$dir/work" -max_total_time="$seconds" "$@"

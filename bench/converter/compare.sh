#!/usr/bin/env bash
# Compares tavrosk with the floor that OpenCASCADE sets (reading, transfer
# and meshing alone, mesh_floor) on a generated model of n x n drilled blocks
# (7 faces each). Prints the best and the median wall time of each program.
#
#   bench/converter/compare.sh [build-dir] [n] [runs]
#   (defaults: build/release, 22 -> 3388 faces, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
n="${2:-22}"
runs="${3:-5}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/converter/tools/make_sample_step" "$work/model.step" "$n"

# Wall seconds of one run of the command.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}

# Best and median of the runs.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { printf "best %.3f s  median %.3f s\n", v[1], v[int((NR + 1) / 2)] }'
}

floor_times=()
tavrosk_times=()
for _ in $(seq "$runs"); do
  floor_times+=("$(seconds "$build/bench/converter/mesh_floor" "$work/model.step")")
  tavrosk_times+=("$(seconds "$build/converter/tavrosk" -i "$work/model.step" -o "$work/model.ifs")")
done
echo "mesh_floor: $(printf '%s\n' "${floor_times[@]}" | summary)"
echo "tavrosk:    $(printf '%s\n' "${tavrosk_times[@]}" | summary)"
echo "output: $(stat -c %s "$work/model.ifs") bytes"

#!/usr/bin/env bash
# Compares tavrosk with the floor that OpenCASCADE sets (reading, transfer
# and meshing alone: mesh_floor) on one STEP model, on every public STEP
# model, or on a generated model of n x n drilled blocks (7 faces each).
# The two programs run interleaved, the order swapped every run; each run
# gives a pair, and the figures are medians: wall time of each, the paired
# ratio tavrosk / floor, the paired ratio of processor time (user and
# system; less sensitive to other load on the machine than wall time), and
# peak resident memory of each.
#
#   bench/converter/compare.sh [build-dir] [model file | all | n] [runs]
#   (defaults: build/release, 22 -> a generated model of 3388 faces, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
what="${2:-22}"
runs="${3:-5}"
models="${SOLVANTO_MODELS_DIR:-../shared/models}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -f "$what" ]; then
  list=("$what")
elif [ "$what" = all ]; then
  list=("$models"/*.stp "$models"/*.step)
else
  "$build/converter/tools/make_sample_step" "$work/model.step" "$what" >/dev/null
  list=("$work/model.step")
fi

# One run: prints wall seconds, peak resident kilobytes and processor
# seconds. The shell's own timer gives milliseconds (GNU time rounds the
# processor times to hundredths, as much as the differences measured here);
# it counts the small wrapper that reports the peak memory, alike for both
# programs.
measure() {
  local TIMEFORMAT='%3R %3U %3S' times
  times=$({ time /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1; } 2>&1)
  echo "$times $(cat "$work/rss")" | awk '{ print $1, $4, $2 + $3 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-34s %10s %10s %8s %10s %9s %10s %10s %8s\n' model floor/s tavrosk/s ratio min-max cpu-ratio floor-MB tavrosk-MB ratio
for model in "${list[@]}"; do
  [ -f "$model" ] || continue
  : >"$work/pairs"
  for r in $(seq "$runs"); do
    if [ $((r % 2)) -eq 1 ]; then
      f=$(measure "$build/bench/converter/mesh_floor" "$model")
      t=$(measure "$build/converter/tavrosk" -i "$model" -o "$work/out.ifs")
    else
      t=$(measure "$build/converter/tavrosk" -i "$model" -o "$work/out.ifs")
      f=$(measure "$build/bench/converter/mesh_floor" "$model")
    fi
    echo "$f $t" >>"$work/pairs"
  done
  floor_s=$(awk '{ print $1 }' "$work/pairs" | median)
  tav_s=$(awk '{ print $4 }' "$work/pairs" | median)
  ratio=$(awk '{ print $4 / $1 }' "$work/pairs" | median)
  range=$(awk '{ print $4 / $1 }' "$work/pairs" | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%.2f-%.2f", a, b }')
  cpu_ratio=$(awk '{ print ($3 > 0 ? $6 / $3 : 1) }' "$work/pairs" | median)
  floor_mb=$(awk '{ print $2 / 1024 }' "$work/pairs" | median)
  tav_mb=$(awk '{ print $5 / 1024 }' "$work/pairs" | median)
  printf '%-34s %10.3f %10.3f %8.3f %10s %9.3f %10.1f %10.1f %8.3f\n' "$(basename "$model")" "$floor_s" "$tav_s" "$ratio" \
    "$range" "$cpu_ratio" "$floor_mb" "$tav_mb" "$(awk -v a="$tav_mb" -v b="$floor_mb" 'BEGIN { print a / b }')"
done
# Other work on the machine shifts wall times most: its load, for the record.
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"

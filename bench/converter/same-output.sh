#!/usr/bin/env bash
# Shows that two builds of the converters give the same results on every
# public model: the IFS files byte for byte, and the console lines in the
# same order (timing values masked). For a change meant to alter speed or
# memory only, build the commit before it in a second build folder and run
#
#   bench/converter/same-output.sh <reference build> [build, default build/release] [models folder]
#
# Exit 0 when every model gives identical results, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
reference="$1"
build="${2:-build/release}"
models="${3:-${SOLVANTO_MODELS_DIR:-../shared/models}}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one build's program on a model: the IFS file and the masked console.
convert() {
  local program="$1" model="$2" out="$3"
  "$program" -i "$model" -o "$out.ifs" --verbose 2>"$out.err" |
    sed -E 's/^(Read and transfer time|Adapt time): .*/\1: T/' >"$out.txt"
}

status=0
for model in "$models"/*; do
  case "$model" in
    *.stp | *.step) program=converter/tavrosk ;;
    *.igs | *.iges) program=converter/iges/melvoran ;;
    *) continue ;;
  esac
  name="$(basename "$model")"
  convert "$reference/$program" "$model" "$work/before"
  convert "$build/$program" "$model" "$work/after"
  if cmp -s "$work/before.ifs" "$work/after.ifs" && cmp -s "$work/before.txt" "$work/after.txt"; then
    echo "same      $name ($(stat -c %s "$work/after.ifs") bytes, $(wc -l <"$work/after.txt") console lines)"
  else
    echo "DIFFERENT $name"
    cmp "$work/before.ifs" "$work/after.ifs" || true
    diff "$work/before.txt" "$work/after.txt" || true
    status=1
  fi
done
exit "$status"

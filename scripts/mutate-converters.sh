#!/usr/bin/env bash
# Runs the converters on damaged copies of every public model (bytes
# flipped, lines cut, references broken), for longer than the bounded test
# that CTest runs:
#
#   scripts/mutate-converters.sh [copies per model, default 100] [seed, default 1] [build dir, default build/release]
#
# Every run must end by itself within its time limit, with exit 0 or 3, and
# leave a complete output file only after exit 0. Copies whose run did not
# are kept in <build dir>/mutants; replay one with
# <build dir>/converter/tavrosk -i <copy> (melvoran for .iges copies).
set -euo pipefail
cd "$(dirname "$0")/.."

copies="${1:-100}"
seed="${2:-1}"
build="${3:-build/release}"
models="${SOLVANTO_MODELS_DIR:-../shared/models}"
seconds=600

if [ ! -x "$build/tests/converter/converter_mutants" ]; then
  cmake --build "$build" -j 3 --target converter_mutants tavrosk melvoran
fi
mkdir -p "$build/mutants"

status=0
for model in "$models"/*.stp "$models"/*.step "$models"/*.iges "$models"/*.igs; do
  [ -f "$model" ] || continue
  case "$model" in
    # The default sewing tolerance spans a whole small IGES model; a smaller
    # one keeps each run short.
    *.iges | *.igs) program=(converter/iges/melvoran -s 0.001) ;;
    *) program=(converter/tavrosk) ;;
  esac
  echo "== $(basename "$model"): $copies copies, seed $seed"
  # Only the runs that were not in order, and the count.
  if ! "$build/tests/converter/converter_mutants" "$build/${program[0]}" "$model" "$copies" "$seed" "$seconds" \
      "$build/mutants" "${program[@]:1}" >"$build/mutants/last-run.txt"; then
    status=1
  fi
  grep -A1 'FAULT' "$build/mutants/last-run.txt" || true
  tail -n 1 "$build/mutants/last-run.txt"
done
exit "$status"

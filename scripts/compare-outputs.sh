#!/usr/bin/env bash
# Compares every output of the examples between two builds of the batch
# command, byte for byte: the text results, the results report (.out), the
# JSON and CSV documents, the pages (PNG and PDF), the fields (CSV, VTK), the
# condensation check, the refinement study and the error bars.
#
# A change that restructures the code must leave all of them identical.
#
# Usage: scripts/compare-outputs.sh [BASE_REV] [NEW_BATCH]
#   BASE_REV   the revision to compare against (default: origin/main, else
#              HEAD~1); it is built in a temporary worktree
#   NEW_BATCH  the batch command to check (default: build/qz1-batch)
# Environment: QZ1_BASE_BATCH=path skips building BASE_REV and uses that
#              program instead; KEEP=1 keeps the output folders.
# Exit status 0 when every output is identical, 1 otherwise.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
base_rev="${1:-}"
new_batch="$(realpath "${2:-$root/build/qz1-batch}")"
work="$(mktemp -d /tmp/qz1-compare.XXXXXX)"
cleanup() {
  if [ -n "${worktree:-}" ]; then git -C "$root" worktree remove --force "$worktree" >/dev/null 2>&1 || true; fi
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$work"; else echo "outputs kept in $work"; fi
}
trap cleanup EXIT

if [ -n "${QZ1_BASE_BATCH:-}" ]; then
  base_batch="$(realpath "$QZ1_BASE_BATCH")"
else
  if [ -z "$base_rev" ]; then
    base_rev="$(git -C "$root" rev-parse --verify -q origin/main || git -C "$root" rev-parse HEAD~1)"
  fi
  worktree="$work/base-src"
  git -C "$root" worktree add --detach "$worktree" "$base_rev" >/dev/null
  cmake -S "$worktree" -B "$work/base-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ1_BUILD_TESTS=OFF >/dev/null
  cmake --build "$work/base-build" -j"$(nproc)" --target qz1-batch >/dev/null
  base_batch="$work/base-build/qz1-batch"
fi

# The runs: a name and the arguments after the model.
runs=(
  "plain|"
  "outputs|--report r.out --json --csv c.csv --page p.png --page p.pdf --field f.csv --field f.vtk --probe 0.1,0.1"
  "check|--condensation --rh 70 --json --page m.png --view colour"
  "flux|--page x.png --view flux --colour-scale blue-red"
  "refine2|--refine 2 --no-error-bars --json"
  "auto|--refine auto:0.001 --json"
  "bars|--error-bars-budget 20000 --json --condensation"
  "temps|--t-in 22 --t-out -5 --json"
)
models=("$root"/examples/*.qz1)

# Texts that differ from run to run whatever the code: the clock in the
# calculation log, the PDF creation date and where the default material file
# lies beside each program, and the progress lines that a slow run writes to
# its standard error every 10 seconds.
normalise() {
  local f="$1"
  case "$f" in
    *.pdf) sed -i -E 's/\/CreationDate \(D:[0-9Z+-]+\)/\/CreationDate ()/' "$f" ;;
    *.png|*.vtk) ;;
    *.out) ;;  # Shift-JIS, holds no clock
    */stderr.txt) sed -i -E -e '/^qz1-batch: progress [0-9]+ %$/d' -e 's#/[^ "]*/material\.mdf#material.mdf#g' "$f" ;;
    *) sed -i -E -e 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g' -e 's#/[^ "]*/material\.mdf#material.mdf#g' "$f" ;;
  esac
}

run_all() {
  local batch="$1" out="$2"
  for model in "${models[@]}"; do
    local name; name="$(basename "$model" .qz1)"
    for run in "${runs[@]}"; do
      local tag="${run%%|*}" args="${run#*|}"
      local dir="$out/$name/$tag"
      mkdir -p "$dir"
      # shellcheck disable=SC2086
      (cd "$dir" && "$batch" "$model" $args >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
      for f in "$dir"/*; do normalise "$f"; done
    done
  done
  # The drawings, through the layer maps.
  for dxf in "$root"/examples/*_layers.dxf; do
    local name; name="$(basename "$dxf" .dxf)"
    local dir="$out/dxf-$name"
    mkdir -p "$dir"
    (cd "$dir" && "$batch" --dxf "$dxf" --layers "${dxf%.dxf}.txt" --pitch 0.91 --save-model m.qz1 --json \
        --no-error-bars >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
    for f in "$dir"/*; do normalise "$f"; done
  done
}

run_all "$base_batch" "$work/base"
run_all "$new_batch" "$work/new"

if diff -r "$work/base" "$work/new" >"$work/diff.txt"; then
  echo "identical: $(find "$work/new" -type f | wc -l) outputs of ${#models[@]} models and $(ls "$root"/examples/*_layers.dxf | wc -l) drawings"
  exit 0
fi
echo "outputs differ:"
head -40 "$work/diff.txt"
exit 1

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each of them for
# the given number of seconds (default 600), two at a time.
# Usage: scripts/fuzz.sh [seconds] [target...]
#   targets: model_file material_file dxf_read pipeline (default: all)
# Corpora grow in fuzz/corpus-<target>/, crashes and hangs land in
# fuzz/artifacts/ with a log per target (fuzz/artifacts/<target>.log).
# Environment: QZ1_FUZZ_JOBS (targets at a time, default 2),
#              QZ1_FUZZ_BUILD (build directory, default build-fuzz).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(model_file material_file dxf_read pipeline); fi
jobs="${QZ1_FUZZ_JOBS:-2}"
build="${QZ1_FUZZ_BUILD:-$root/build-fuzz}"

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: run scripts/deps.sh fuzz" >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" >/dev/null
nice cmake --build "$build" -j2

mkdir -p "$root/fuzz/artifacts"
# Open MPI's own allocations at start-up are not the program's leaks.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"

# Seeds: the example models and drawings, the material files and the test data.
seed() {
  local target="$1" corpus="$root/fuzz/corpus-$1"
  mkdir -p "$corpus"
  local files=()
  case "$target" in
    model_file) mapfile -t files < <(find "$root/examples" "$root/tests/data" -name '*.qz1' -type f) ;;
    material_file) mapfile -t files < <(find "$root/data" "$root/tests/data" -name '*.mdf' -type f) ;;
    dxf_read) mapfile -t files < <(find "$root/examples" "$root/tests/data" -name '*.dxf' -type f; find "$root/fuzz/seeds/dxf_read" -type f 2>/dev/null) ;;
    pipeline) mapfile -t files < <(find "$root/fuzz/seeds/pipeline" -type f) ;;
  esac
  # Inputs that once failed stay in the corpus as seeds.
  if [ -d "$root/tests/data/fuzz/$target" ]; then
    mapfile -t -O "${#files[@]}" files < <(find "$root/tests/data/fuzz/$target" -type f)
  fi
  for f in "${files[@]}"; do
    cp -n "$f" "$corpus/seed-$(basename "$(dirname "$f")")-$(basename "$f")"
  done
}

run() {
  local target="$1" extra=()
  if [ "$target" = dxf_read ]; then extra+=(-dict="$root/fuzz/dxf.dict"); fi
  seed "$target"
  echo "fuzz_$target: ${seconds}s"
  nice "$build/fuzz_$target" "$root/fuzz/corpus-$target" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$root/fuzz/artifacts/$target-" "${extra[@]}" >"$root/fuzz/artifacts/$target.log" 2>&1
}

status=0
running=0
for t in "${targets[@]}"; do
  run "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done

for t in "${targets[@]}"; do
  log="$root/fuzz/artifacts/$t.log"
  echo "== $t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') execs," \
       "$(grep -cE '^(==[0-9]+==ERROR|SUMMARY|invariant failed|ALARM)' "$log") findings (log: $log)"
done
ls "$root/fuzz/artifacts" | grep -v '\.log$' || true
exit $status

#!/usr/bin/env bash
# Builds the core tests, the batch command and its tests, and the desktop
# program's UI tests with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs them (the UI tests offscreen; the install test, which installs the
# build tree, is left to the plain build).
# Usage: scripts/sanitize.sh [build-dir]   (default: build-asan)
# Environment: QZ1_JOBS (parallel build and test jobs, default 2).
# A Debug build at -O1: quicker to compile than an optimised one, and the
# solver tests still run in seconds.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-asan}"
jobs="${QZ1_JOBS:-2}"
start=$SECONDS

cmake -S "$root" -B "$build" -DQZ1_SANITIZE=ON -DQZ1_BUILD_UI=ON -DQZ1_BUILD_TESTS=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null

targets=(qz1_core_tests)
if [ -d "$root/src/cli" ]; then targets+=(qz1-batch); fi
if [ -d "$root/tests/cli" ]; then targets+=(qz1_cli_tests); fi
# The UI tests, where Qt 6 and its test module are installed.
if grep -q '^Qt6Test_DIR:PATH=/' "$build/CMakeCache.txt" 2>/dev/null; then targets+=(qz1_ui_tests); fi
# The fuzz targets' entry points on their seeds (the replay tests).
for t in model_file material_file dxf_read pipeline; do
  if [ -f "$root/fuzz/fuzz_$t.cpp" ]; then targets+=("qz1_replay_$t"); fi
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
built=$SECONDS

# intercept_tls_get_addr=0: Open MPI loads its components with dlopen, and the
# leak checker of g++ 12's runtime can record a bogus dynamic-TLS range for
# them; its end-of-process scan then crashes ("Tracer caught signal 11") after
# every test has passed. QZ1's own thread-local data is static TLS and is still
# scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
status=0
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest -j"$jobs" --output-on-failure --timeout 300 -E '^Install\.') || status=$?

echo "sanitizer build $((built - start))s, tests $((SECONDS - built))s, total $((SECONDS - start))s"
exit $status

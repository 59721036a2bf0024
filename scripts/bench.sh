#!/usr/bin/env bash
# Installs the benchmark packages when they are missing, builds the benchmarks
# (Release) in build-bench and runs them. The summary at the end of the output
# is what docs/benchmarks.md records.
# Extra arguments go to qz1_bench, e.g. --qz1_max_nodes=100000 (or
# --qz1_max_inner=158) for the models up to 10^5 nodes, --qz1_no_memory,
# --qz1_no_crossover or --benchmark_filter=iccg.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQZ1_BUILD_BENCH=ON -DQZ1_BUILD_TESTS=OFF -DQZ1_BUILD_UI=OFF
cmake --build build-bench -j2 --target qz1_bench
echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
exec build-bench/bench/qz1_bench --benchmark_color=false "$@"

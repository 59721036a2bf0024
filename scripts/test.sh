#!/usr/bin/env bash
# Installs what is missing, builds QZ1 and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test
# The ci preset: build/, RelWithDebInfo, tests on, warnings as errors.
cmake --preset ci
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"

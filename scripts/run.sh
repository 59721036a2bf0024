#!/usr/bin/env bash
# Installs what is missing, builds QZ1 and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ1_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ -x build/qz1 ]; then
  exec build/qz1 "$@"
else
  exec build/qz1-batch "${@:-examples/plain_wall.qz1}"
fi

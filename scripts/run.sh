#!/usr/bin/env bash
# Installs what is missing, builds QZ1 and starts the desktop program.
# Without a display (no DISPLAY or WAYLAND_DISPLAY) it starts under Xvfb.
# `scripts/run.sh --batch MODEL.qz1 [options]` runs the batch command instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "--batch" ]; then
  shift
  cmake --build build -j"$(nproc)" --target qz1-batch >/dev/null
  exec build/qz1-batch "${@:-examples/plain_wall.qz1}"
fi
cmake --build build -j"$(nproc)" --target qz1 >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting QZ1 under Xvfb (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1600x1200x24" build/qz1 "$@"
fi
exec build/qz1 "$@"

#!/usr/bin/env bash
# Builds gawi and runs it (in a window where a display exists).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --run-only
cmake -S . -B build -DGAWI_TESTS=OFF -DGAWI_BENCH=OFF >/dev/null
cmake --build build --target gawi -j"$(nproc)"
exec build/bin/gawi "$@"

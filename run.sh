#!/usr/bin/env bash
# Builds gawi alone (no tests) and runs it, in a window where a display
# exists, in the directory it was started from. The build has a directory of
# its own, build-run/, so that test.sh's build/ keeps its tests and switches.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh" --run-only
cmake -S "$here" -B "$here/build-run" -DGAWI_TESTS=OFF -DGAWI_BENCH=OFF >/dev/null
cmake --build "$here/build-run" --target gawi -j"$(nproc)"
exec "$here/build-run/bin/gawi" "$@"

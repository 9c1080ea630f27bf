#!/usr/bin/env bash
# Builds gawi with its tests and benchmarks in build/ and runs every test.
# The switches are given each time, so that no earlier configuration of
# build/ leaves the tests out; a run that finds no test fails. Arguments go
# to ctest (./test.sh -R Pcx runs the tests whose names match Pcx).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -DGAWI_TESTS=ON -DGAWI_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)" "$@"

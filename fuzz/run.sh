#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan + UBSan) and runs each
# for a bounded time from the committed seed corpora plus what earlier runs
# kept. Fails when a target finds a crash, a hang, a leak or a broken
# property; the input that did it is left in the artifacts directory.
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]     default: 20 s, all targets
#
# Targets: pcx font sprite filename editor dirbox selection. Environment:
# GAWI_FUZZ_BUILD (build directory, default build-fuzz), GAWI_FUZZ_JOBS.
# A found input is replayed with: build-fuzz/fuzz/fuzz_<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
[[ $# -gt 0 ]] && shift
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(pcx font sprite filename editor dirbox selection)
build=${GAWI_FUZZ_BUILD:-build-fuzz}
jobs=${GAWI_FUZZ_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

CC=clang CXX=clang++ cmake -S . -B "$build" -DGAWI_FUZZ=ON -DGAWI_TESTS=OFF -DGAWI_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target gawi_fuzz -j"$jobs" >/dev/null

work=$(realpath "$build")/fuzz-work
status=0
for target in "${targets[@]}"; do
  corpus=$work/corpus/$target
  artifacts=$work/artifacts/$target
  log=$work/$target.log
  mkdir -p "$corpus" "$artifacts"
  cp -n fuzz/corpus/"$target"/* "$corpus"/
  # Picture data of more than one 64000-byte block needs long inputs; key
  # streams get their whole length (300 events) from the start.
  options=(-max_len=4096)
  case $target in
    pcx) options=(-max_len=70000) ;;
    editor | dirbox | selection) options=(-max_len=640 -len_control=0) ;;
  esac
  # The program's messages go to the standard output: closed (-close_fd_mask=1).
  result=0
  GAWI_BACKEND=headless "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 "${options[@]}" -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" 2>"$log" || result=$?
  if [[ $result -eq 0 ]]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz_$target: ${runs:-?} runs, $cov, corpus $(ls "$corpus" | wc -l) inputs"
  elif [[ $result -eq 77 ]]; then
    # The chooser's targets delete files: they run only where they can be fenced in.
    echo "fuzz_$target: skipped, no mount namespace here to keep it in its scratch directory"
  else
    status=1
    echo "fuzz_$target: FAILED; input in $artifacts, log $log" >&2
    grep -E 'ERROR|fuzz:|SUMMARY|^    #[0-9]' "$log" | head -25 >&2
  fi
done
exit "$status"

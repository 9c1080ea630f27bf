#!/bin/sh
# Runs a test program on a private X server. Exit status 77 (ctest's skip)
# where no X server can be started here.
# -noreset: the server keeps running between one test's last window and the
# next test's first connection.
screen="-screen 0 1920x1280x24 -nolisten tcp -noreset"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (./setup.sh installs it)"
  exit 77
fi
if ! xvfb-run -a -s "$screen" true >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb cannot start here"
  exit 77
fi
exec xvfb-run -a -s "$screen" "$@"

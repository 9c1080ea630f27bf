#!/bin/sh
# Runs a test program on a private X server. Exit status 77 (ctest's skip)
# where no X server can be started here. With --wm first, openbox manages
# the server's windows while the program runs.
# -noreset: the server keeps running between one test's last window and the
# next test's first connection.
screen="-screen 0 1920x1280x24 -nolisten tcp -noreset"
wm=""
if [ "$1" = "--wm" ]; then
  wm=openbox
  shift
  if ! command -v openbox >/dev/null 2>&1; then
    echo "SKIPPED: openbox is not installed (./setup.sh installs it)"
    exit 77
  fi
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (./setup.sh installs it)"
  exit 77
fi
if ! xvfb-run -a -s "$screen" true >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb cannot start here"
  exit 77
fi
if [ -z "$wm" ]; then
  exec xvfb-run -a -s "$screen" "$@"
fi
# The window manager is up once it has named itself on the root window.
exec xvfb-run -a -s "$screen" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  "$@"
  status=$?
  kill $wm
  exit $status' sh "$@"

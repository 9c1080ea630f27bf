#!/bin/sh
# gawi in a real window, its box drawn with the left button and carried with
# the right one by xdotool; each saved file's window must be the box's.
# The window is 640 x 480 (GAWI_SCALE=2): screen pixel (x, y) lies under
# window point (2x + 1, 2.4y + 1); made 800 wide, the frame keeps its shape
# between black bars of 80 at either side.
set -u
gawi=$1
command -v xdotool >/dev/null 2>&1 || { echo "SKIPPED: xdotool is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir home

HOME=$work/home GAWI_BACKEND=sdl GAWI_AUDIO=off GAWI_SCALE=2 "$gawi" 2>err.txt &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^gawi( |$)' | head -n 1)
[ -n "$window" ] || { echo "FAIL: no gawi window"; cat err.txt; kill $pid; exit 1; }
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "640x480" ] || { echo "FAIL: window is $geometry, not 640x480"; kill $pid; exit 1; }

bar=0
point() { # screen pixel -> window point
  echo "$(( bar + $1 * 2 + 1 )) $(( ($2 * 24 + 5) / 10 + 1 ))"
}
save() { # F2, a name, Enter
  xdotool key F2; sleep 0.5
  xdotool type "$1"; sleep 0.3
  xdotool key Return; sleep 0.7
}

sleep 2  # the start-up fade
# Left drag from (40, 30) to (100, 80), through a point on the way.
xdotool mousemove --window "$window" $(point 40 30) mousedown 1
sleep 0.3
xdotool mousemove --window "$window" $(point 70 50)
sleep 0.3
xdotool mousemove --window "$window" $(point 100 80) mouseup 1
sleep 0.5
save dragged
xdotool windowsize "$window" 800 480
bar=80
sleep 0.5
# Right drag by (+20, +10): the box keeps its size.
xdotool mousemove --window "$window" $(point 150 150) mousedown 3
sleep 0.3
xdotool mousemove --window "$window" $(point 170 160) mouseup 3
sleep 0.5
save carried
xdotool key Escape
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then echo "FAIL: gawi did not end on Esc"; kill $pid; exit 1; fi
wait $pid || { echo "FAIL: exit status $?"; cat err.txt; exit 1; }

# The PCX header's picture window: x1 y1 x2 y2, 16-bit little-endian at byte 4.
window_of() { od -An -t d2 -j 4 -N 8 "$1" | tr -s ' ' | sed 's/^ //'; }
status=0
for expect in "DRAGGED.PCX:40 30 100 80" "CARRIED.PCX:60 40 120 90"; do
  file=${expect%%:*}
  want=${expect#*:}
  if [ ! -f "$file" ]; then
    echo "FAIL: $file was not saved"; status=1
  elif [ "$(window_of "$file")" != "$want" ]; then
    echo "FAIL: $file holds $(window_of "$file"), not $want"; status=1
  else
    echo "ok: $file $want"
  fi
done
exit $status

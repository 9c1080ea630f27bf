#!/bin/sh
# gawi in a real window on a private X server (run_under_xvfb.sh), started
# with a picture named on its command line: the window shows that picture.
# Exit status 77 (skipped) where a tool is missing.
set -u
gawi=$1
for tool in xdotool import convert; do
  command -v $tool >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
python=""
for p in /usr/bin/python3 python3; do
  if $p -c 'import PIL.Image' >/dev/null 2>&1; then python=$p; break; fi
done
[ -n "$python" ] || { echo "SKIPPED: no Python with Pillow"; exit 77; }
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
# Four quarters of four colours; the box and the read-out cover none of the
# places looked at.
$python -c "
from PIL import Image
im = Image.new('P', (320, 200)); im.putpalette([200, 40, 40, 40, 200, 40, 40, 40, 200, 220, 220, 60])
im.putdata([(x >= 160) + 2 * (y >= 100) for y in range(200) for x in range(320)]); im.save('$work/four.png')
"
GAWI_BACKEND=sdl GAWI_AUDIO=off GAWI_SCALE=2 "$gawi" "$work/four.png" 2>"$work/err" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^gawi' | head -n 1)
[ -n "$window" ] || { echo "FAILED: no window"; cat "$work/err"; exit 1; }
# The colour the window shows at (x, y) of the 320 x 200 screen (scale 2,
# 640 x 480 with the 4:3 shape: rows 2.4 window pixels high).
colour() {
  import -window "$window" "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -format "%[pixel:p{$(($1 * 2 + 1)),$(($2 * 12 / 5 + 1))}]" info: 2>/dev/null
}
# The picture fades in for about a second: look until it is up (a loaded
# machine may take much longer).
tries=0
until [ "$(colour 80 60)" = "srgb(202,40,40)" ]; do
  tries=$((tries + 1))
  [ $tries -le 300 ] || { echo "FAILED: the window shows $(colour 80 60) at (80, 60)"; exit 1; }
  xdotool sleep 0.1
done
status=0
for probe in "240 60 srgb(40,202,40)" "80 150 srgb(40,40,202)" "240 150 srgb(223,223,61)"; do
  set -- $probe
  got=$(colour "$1" "$2")
  [ "$got" = "$3" ] || { echo "FAILED: ($1, $2) shows $got, not $3"; status=1; }
done
# The window is named after the picture it shows.
name=$(xdotool getwindowname "$window")
case "$name" in
  *four.png) ;;
  *) echo "FAILED: the window is named \"$name\""; status=1 ;;
esac
xdotool key --window "$window" Escape
wait $pid
[ $? -eq 0 ] || { echo "FAILED: gawi did not end normally"; status=1; }
[ -s "$work/err" ] && { echo "stderr:"; cat "$work/err"; }
exit $status

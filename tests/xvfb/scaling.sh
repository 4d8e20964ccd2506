#!/usr/bin/env bash
# A 640x480 picture of single-pixel detail on desktops of other sizes: every game pixel is
# shown at one size. With ZARN_SCALE=whole at the largest whole multiple that fits, centred on
# black, pixel for pixel the capture enlarged without smoothing; with ZARN_SCALE=fill, the
# default, over the whole screen, enlarged by a whole multiple and smoothed only to the final
# size. With ZARN_WINDOWED=1 the window is the largest whole multiple of the picture that fits
# the desktop with its frame, showing it without smoothing. The display widens 5-6-5 colours
# its own way, so colours are compared within a few per cent.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$(mktemp -d)
need import compare convert xwininfo

# shot DESKTOP [NAME=VALUE...]: runs the program on a desktop of that size, takes a
# screenshot into WORK/shot.png and ends the program with Escape. In a window (ZARN_WINDOWED)
# on a desktop with a window manager, the shot is of the window, and WHERE its client area:
# WIDTHxHEIGHT+X+Y on the screen.
shot() {
  local desktop=$1 windowed=
  shift
  [[ " $* " == *" ZARN_WINDOWED=1 "* ]] && windowed=1
  start_xvfb "${desktop}x24"
  [ -n "$windowed" ] && start_wm
  start_game "$exe" "$data" "$@"
  find_window "Zarn Pattern Probe"
  focus_window
  wait_for_file "$(captured_frame 10)" 20 || fail "no frames presented" "$OUT"
  if [ -n "$windowed" ]; then
    WHERE=$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x = $NF}
      /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
      END {print w "x" h "+" x "+" y}')
    import -window "$WINDOW" "$WORK/shot.png"
  else
    import -window root "$WORK/shot.png"
  fi
  close_with_escape --window "$WINDOW"
  stop_xvfb
}

# black WIDTHxHEIGHT+X+Y: that part of the screenshot is black.
black() {
  local lit
  lit=$(convert "$WORK/shot.png" -crop "$1" +repage -format "%[fx:maxima.r+maxima.g+maxima.b]" info:)
  [ "$lit" = 0 ] || fail "the border $1 is not black"
}

# whole MULTIPLE X Y: the screenshot shows the capture enlarged MULTIPLE times without
# smoothing, with its top left corner at X, Y.
whole() {
  local w=$((640 * $1)) h=$((480 * $1))
  convert "$WORK/shot.png" -crop "${w}x${h}+$2+$3" +repage "$WORK/middle.png"
  convert "$(captured_frame 10)" -scale "$(($1 * 100))%" "$WORK/enlarged.png"
  differ=$(differing_pixels "$WORK/middle.png" "$WORK/enlarged.png" 4%)
  echo "$1x, pixels differing from the capture enlarged: $differ"
  [ "$differ" -eq 0 ] 2>/dev/null || fail "the picture is not shown at $1 times its size"
}

# 1000x750 holds one 640x480 whole: shown 1:1 in the middle, black around it.
shot 1000x750 ZARN_SCALE=whole
whole 1 180 135
black 180x750+0+0
black 180x750+820+0
black 640x135+180+0
black 640x135+180+615

# 1400x1000 holds it twice: each game pixel is 2x2 screen pixels.
shot 1400x1000 ZARN_SCALE=whole
whole 2 60 20
black 60x1000+0+0
black 60x1000+1340+0
black 1280x20+60+0

# Filled, 1000x750 (1.5625 times): the whole screen, the capture enlarged twice and then
# interpolated down (sampled at each screen pixel's centre); neither plain sampling (game
# pixels one or two screen pixels wide) nor interpolating all the way from the game's size
# (a blur) comes close.
shot 1000x750 ZARN_SCALE=fill
frame=$(captured_frame 10)
interpolated() {  # interpolated SOURCE OUT
  convert "$1" -filter point -interpolate bilinear -distort Resize 1000x750! "$2"
}
convert "$frame" -scale 200% "$WORK/twice.png"
interpolated "$WORK/twice.png" "$WORK/sharp.png"
convert "$frame" -sample 1000x750! "$WORK/sampled.png"
interpolated "$frame" "$WORK/blurred.png"
differ=$(differing_pixels "$WORK/shot.png" "$WORK/sharp.png" 4%)
echo "filled, pixels differing from a sharp enlargement: $differ"
[ "$differ" -lt 7500 ] 2>/dev/null || fail "the filled picture is not the sharp enlargement"
for other in sampled blurred; do
  far=$(differing_pixels "$WORK/shot.png" "$WORK/$other.png" 4%)
  echo "filled, pixels differing from a $other enlargement: $far"
  [ "$far" -gt 75000 ] 2>/dev/null || fail "the filled picture looks $other"
done
filled=$CHECK_TMP/filled.png
cp "$WORK/shot.png" "$filled"

# Unless asked otherwise, full screen is filled.
shot 1000x750
differ=$(differing_pixels "$WORK/shot.png" "$filled")
echo "by default, pixels differing from the filled screen: $differ"
[ "$differ" -eq 0 ] 2>/dev/null || fail "the default is not to fill the screen"

# A window on 1920x1080: twice the picture, 1280x960, fits with its frame; three times would
# not. Every game pixel is 2x2 screen pixels, and the window lies wholly on the screen.
shot 1920x1080 ZARN_WINDOWED=1
echo "the window's client area: $WHERE"
[[ "$WHERE" == 1280x960+* ]] || fail "the window is not 1280x960"
IFS=+ read -r _ x y <<<"$WHERE"
[ "$x" -gt 0 ] && [ "$y" -gt 0 ] && [ $((x + 1280)) -le 1920 ] && [ $((y + 960)) -le 1080 ] ||
  fail "the window is not wholly on the screen"
whole 2 0 0
echo ok

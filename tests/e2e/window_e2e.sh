#!/usr/bin/env bash
# Starts the real program under Xvfb with openbox and uses it as a person would:
# looks at it, types into a field, clicks "Rechnen", presses Esc. The
# screenshots stay in the output folder.
#   window_e2e.sh PATH-TO-velkora OUTPUT-FOLDER
set -uo pipefail
program="$1"
out="$2"
mkdir -p "$out"
for tool in Xvfb openbox xdotool wmctrl xprop xwininfo xclip import convert compare tesseract; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

exec 3>"$out/xvfb-display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$out/xvfb-display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$out/xvfb-display")"
openbox >"$out/openbox.log" 2>&1 &
wm=$!
app=""
cleanup() { [ -n "$app" ] && kill "$app" 2>/dev/null; kill "$wm" "$xvfb" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
sleep 1 # the window manager announces itself a moment before it manages windows

title="Betrachtung der Betastrahlung beim Velkora"
panel_left=0

# The control panel starts right of the chart's white area.
find_panel() { # find_panel SHOT
  local edge
  edge=$(convert "$1" -crop 1280x1+0+400 +repage txt:- | awk -F'[,:]' '/#FFFFFF/ { x = $1 } END { print x + 0 }')
  panel_left=$((edge + 5))
}

window_named() { # window_named TITLE: its id, waiting up to 10 s
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

start_program() { # start_program [ENV=VALUE...]
  env "$@" "$program" >"$out/velkora.log" 2>&1 &
  app=$!
  window=$(window_named "$title")
  sleep 1 # the first paint and the start-up chart
}

# Words of the control panel, found on the screen: "left top width height text", in screen pixels.
read_panel() { # read_panel SHOT
  convert "$1" -crop 400x300+"$panel_left"+0 +repage -resize 300% -colorspace Gray "$out/panel.png"
  tesseract "$out/panel.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x0="$panel_left" 'NR > 1 && $12 != "" && $11 > 30 {
      printf "%d %d %d %d %s\n", x0 + $7 / 3, $8 / 3, $9 / 3, $10 / 3, $12 }'
}
panel_text() { # panel_text SHOT: the panel as lines of text
  convert "$1" -crop 400x300+"$panel_left"+0 +repage -resize 300% -colorspace Gray "$out/panel.png"
  tesseract "$out/panel.png" - --psm 6 2>/dev/null
}
word_at() { # word_at WORDS TEXT: "x y" of the word's centre
  awk -v w="$2" '$5 == w { printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2; exit }' <<<"$1"
}
word_box() { awk -v w="$2" '$5 == w { print $1, $2, $3, $4; exit }' <<<"$1"; }
blue_pixels() { convert "$1" -fill black +opaque '#0000FF' -fill white -opaque '#0000FF' -format '%[fx:round(mean*w*h)]' info:; }
field_text() { # field_text X Y: the text of the field at that point, through the clipboard
  xdotool mousemove "$1" "$2" click 1 key ctrl+a key ctrl+c
  sleep 0.2
  xclip -o -selection clipboard 2>/dev/null
}
exit_code_of() { # exit_code_of PID: waits at most 5 s
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then echo "still running"; return; fi
  wait "$1"; echo $?
}

# --- Start-up: maximised, on top, the chart and the half-life.
start_program LC_ALL=C.UTF-8
check "the window appears" test -n "$window"
state=$(xprop -id "$window" _NET_WM_STATE 2>/dev/null)
check "it is maximised" grep -q "_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ\|_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT" <<<"$state"
check "it stays on top" grep -q "_NET_WM_STATE_ABOVE" <<<"$state"
import -window root "$out/start-up.png"
start_blue=$(blue_pixels "$out/start-up.png")
check "the blue curve is drawn ($start_blue pixels)" test "$start_blue" -gt 500
find_panel "$out/start-up.png"
panel=$(panel_text "$out/start-up.png")
check "the half-life shows 55.7 min" grep -q "55\.7 min" <<<"$panel"

# --- Typing 20 into the second field and clicking "Rechnen".
words=$(read_panel "$out/start-up.png")
read -r lx ly lw lh < <(word_box "$words" "Beladung")
read -r bx by < <(word_at "$words" "Rechnen")
read -r px py pw ph < <(word_box "$words" "Zeitpunkt")
check "the captions and the button are found" test -n "${lx:-}" -a -n "${bx:-}" -a -n "${px:-}"
if [ -n "${lx:-}" ] && [ -n "${bx:-}" ] && [ -n "${px:-}" ]; then
  field_x=$((px + 20))
  xdotool mousemove "$field_x" $((ly + lh + 16)) click 1 key ctrl+a
  xdotool type --delay 50 "20"
  xdotool mousemove "$bx" "$by" click 1
  sleep 1
  import -window root "$out/after-click.png"
  changed=$(compare -metric AE "$out/start-up.png" "$out/after-click.png" null: 2>&1)
  check "the chart changes ($changed pixels)" test "${changed%% *}" -gt 1000
  check "the second field shows 20" test "$(field_text "$field_x" $((ly + lh + 16)))" = "20"
  check "the third field shows 19" test "$(field_text "$field_x" $((py + ph + 16)))" = "19"
fi

# --- Esc ends the program with exit code 0, from a field.
xdotool key Escape
check "Esc ends the program with exit code 0" test "$(exit_code_of "$app")" = "0"
app=""

# --- A pasted text that is rejected: the error dialog, then Abort.
start_program LC_ALL=C.UTF-8
if [ -n "${px:-}" ] && [ -n "${bx:-}" ]; then
  printf 'abc' | xclip -selection clipboard
  xdotool mousemove "$field_x" $((py + ph + 16)) click 1 key ctrl+a key ctrl+v
  xdotool mousemove "$bx" "$by" click 1
  dialog=$(window_named velkora)
  sleep 0.5
  import -window root "$out/error-dialog.png"
  check "the error dialog appears, titled velkora" test -n "$dialog"
  dialog_text=$(convert "$out/error-dialog.png" -resize 300% -colorspace Gray png:- | tesseract - - --psm 3 2>/dev/null)
  check "it names the rejected text" grep -q '"abc" is an invalid integer' <<<"$dialog_text"
  check "it offers to go on or to abort" grep -q "Press Abort to kill the program" <<<"$dialog_text"
  # Abort is the second button: Tab moves to it from the default button OK.
  xdotool key Tab key space
  check "Abort ends the program with exit code 0" test "$(exit_code_of "$app")" = "0"
  app=""
fi

# --- German regional settings: the comma.
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  start_program LC_ALL=de_DE.UTF-8
  import -window root "$out/start-up-de.png"
  check "with German settings the half-life shows 55,7 min" grep -q "55,7 min" <<<"$(panel_text "$out/start-up-de.png")"
  xdotool key Escape
  check "Esc ends it with exit code 0" test "$(exit_code_of "$app")" = "0"
  app=""
else
  echo "skipped: the locale de_DE.UTF-8 is not generated"
fi

# --- Restored, the window takes its stored size; closing it ends the program with exit code 0.
start_program LC_ALL=C.UTF-8
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
sleep 1
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "restored, it takes its stored size 649x364 ($size)" test "$size" = "649x364"
import -window root "$out/restored.png"
xdotool key --window "$window" alt+F4 2>/dev/null || xdotool windowclose "$window"
check "closing the window ends it with exit code 0" test "$(exit_code_of "$app")" = "0"
app=""

# --- Without a window manager, the window takes the screen's area itself.
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
start_program LC_ALL=C.UTF-8
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "without a window manager it fills the screen ($size)" test "$size" = "1280x800"
import -window root "$out/without-window-manager.png"
xdotool windowfocus "$window" key Escape
check "Esc ends it with exit code 0" test "$(exit_code_of "$app")" = "0"
app=""

echo "screenshots: $out"
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]

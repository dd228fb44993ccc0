#!/usr/bin/env bash
# Starts the real program under Xvfb with openbox and uses it as a person would:
# looks at it, types into a field, clicks "Rechnen", presses Esc. The
# screenshots stay in the output folder.
#   window_e2e.sh PATH-TO-velkora OUTPUT-FOLDER PATH-TO-x_ping
set -uo pipefail
program="$1"
out="$2"
x_ping="$3"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

start_display
start_window_manager
panel_text() { # panel_text SHOT: the panel as lines of text
  convert "$1" -crop 400x300+"$panel_left"+0 +repage -resize 300% -colorspace Gray "$out/panel.png"
  tesseract "$out/panel.png" - --psm 6 2>/dev/null
}
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is_not() { [ "$(clipboard)" != "$1" ]; }
field_text() { # field_text X Y: the text of the field at that point, through the clipboard
  local marker="<nothing copied>"
  printf '%s' "$marker" | xclip -selection clipboard
  xdotool mousemove "$1" "$2" click 1 key ctrl+a key ctrl+c
  wait_for 5 clipboard_is_not "$marker"
  clipboard
}
pictures_differ() { # pictures_differ BEFORE AFTER MIN-PIXELS: takes AFTER and compares
  local changed
  shot "$2"
  changed=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "${changed%% *}" -gt "$3" ]
}
dialog_says() { # dialog_says TEXT: a screenshot shows it, read by OCR
  shot "$out/error-dialog.png"
  convert "$out/error-dialog.png" -resize 300% -colorspace Gray png:- | tesseract - - --psm 3 2>/dev/null >"$out/dialog.txt"
  grep -q "$1" "$out/dialog.txt"
}
maximised() { grep -q "_NET_WM_STATE_MAXIMIZED_VERT" <<<"$(window_state "$1")"; }
on_top() { grep -q "_NET_WM_STATE_ABOVE" <<<"$(window_state "$1")"; }
not_on_top() { wait_for 10 eval '! on_top "$window"'; }
asks_no_minimise_or_maximise() { # Motif hints: flags, functions, ...; functions 0x8 minimise, 0x10 maximise
  local flags functions
  IFS=', ' read -r flags functions _ <<<"${1#*= }"
  [ $((flags & 1)) -eq 1 ] && [ $((functions & 0x18)) -eq 0 ] && [ $((functions & 0x20)) -ne 0 ]
}
not_maximisable() { grep -q "_NET_WM_ACTION_CLOSE" <<<"$1" && ! grep -q "_NET_WM_ACTION_MAXIMIZE" <<<"$1"; }
dialog_closed() { [ -z "$(window_id_named velkora)" ]; }
has_size() { test "$(window_size "$1")" = "$2"; }

# --- Start-up: maximised, on top, the chart and the half-life.
start_program LC_ALL=C.UTF-8
check "the window appears" test -n "$window"
wait_for 10 maximised "$window"
state=$(window_state "$window")
check "it is maximised" grep -q "_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ\|_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT" <<<"$state"
check "it stays on top" grep -q "_NET_WM_STATE_ABOVE" <<<"$state"
check "it answers" answers "$window"
shot "$out/start-up.png"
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
  check "the chart changes" wait_for 10 pictures_differ "$out/start-up.png" "$out/after-click.png" 1000
  check "the second field shows 20" test "$(field_text "$field_x" $((ly + lh + 16)))" = "20"
  check "the third field shows 19" test "$(field_text "$field_x" $((py + ph + 16)))" = "19"

  # Return on the focused button runs the command: from the third field, Tab
  # moves the focus to the button.
  shot "$out/before-return.png"
  xdotool mousemove "$field_x" $((ly + lh + 16)) click 1 key ctrl+a
  xdotool type --delay 50 "30"
  xdotool mousemove "$field_x" $((py + ph + 16)) click 1 key ctrl+a
  xdotool type --delay 50 "45"
  xdotool key Tab Return
  check "Return on the focused button runs the command" \
    wait_for 10 pictures_differ "$out/before-return.png" "$out/after-return.png" 1000
  check "the third field then shows 29" test "$(field_text "$field_x" $((py + ph + 16)))" = "29"
fi

# --- Esc ends the program with exit code 0, from a field.
xdotool key Escape
exit_code_of "$app"
check "Esc ends the program with exit code 0 ($exit_code)" test "$exit_code" = 0
app=""

# --- A pasted text that is rejected: the error dialog, then Abort.
start_program LC_ALL=C.UTF-8
if [ -n "${px:-}" ] && [ -n "${bx:-}" ]; then
  printf 'abc' | xclip -selection clipboard
  xdotool mousemove "$field_x" $((py + ph + 16)) click 1 key ctrl+a key ctrl+v
  xdotool mousemove "$bx" "$by" click 1
  window_named velkora
  dialog="$found"
  check "the error dialog appears, titled velkora" test -n "$dialog"
  [ -n "$dialog" ] && wait_for 10 viewable "$dialog"
  check "it names the rejected text" wait_for 10 dialog_says '"abc" is an invalid integer'
  check "it offers to go on or to abort" grep -q "Press Abort to kill the program" "$out/dialog.txt"
  check "meanwhile the window does not stay on top" not_on_top "$window"
  # The dialog asks for no minimise and no maximise function (Motif hints);
  # openbox keeps its minimise button for every dialog, but drops maximise.
  hints=$(xprop -id "$dialog" _MOTIF_WM_HINTS 2>/dev/null)
  allowed=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  printf '%s\n%s\n' "$hints" "$allowed" >"$out/dialog-hints.txt"
  check "the dialog asks to be neither minimised nor maximised" asks_no_minimise_or_maximise "$hints"
  check "it cannot be maximised" not_maximisable "$allowed"
  # OK is the default button: Return goes on, and the window is on top again.
  xdotool key Return
  wait_for 10 dialog_closed
  check "after OK the window stays on top again" wait_for 10 on_top "$window"
  # The same text once more, and Abort: the second button, which Tab reaches from OK.
  xdotool mousemove "$bx" "$by" click 1
  window_named velkora
  dialog="$found"
  [ -n "$dialog" ] && wait_for 10 viewable "$dialog"
  check "the dialog comes again" wait_for 10 dialog_says "Press Abort to kill the program"
  xdotool key Tab key space
  exit_code_of "$app"
  check "Abort ends the program with exit code 0 ($exit_code)" test "$exit_code" = 0
  app=""
fi

# --- German regional settings: the comma.
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  start_program LC_ALL=de_DE.UTF-8
  shot "$out/start-up-de.png"
  check "with German settings the half-life shows 55,7 min" grep -q "55,7 min" <<<"$(panel_text "$out/start-up-de.png")"
  xdotool key Escape
  exit_code_of "$app"
  check "Esc ends it with exit code 0 ($exit_code)" test "$exit_code" = 0
  app=""
else
  echo "skipped: the locale de_DE.UTF-8 is not generated"
fi

# --- Restored, the window takes its stored size; closing it ends the program with exit code 0.
start_program LC_ALL=C.UTF-8
wait_for 10 maximised "$window"
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
wait_for 10 has_size "$window" 649x364
size=$(window_size "$window")
check "restored, it takes its stored size 649x364 ($size)" test "$size" = "649x364"
shot "$out/restored.png"
xdotool key --window "$window" alt+F4 2>/dev/null || xdotool windowclose "$window"
exit_code_of "$app"
check "closing the window ends it with exit code 0 ($exit_code)" test "$exit_code" = 0
app=""

# --- Without a window manager, the window takes the screen's area itself.
stop_window_manager
start_program LC_ALL=C.UTF-8
size=$(window_size "$window")
check "without a window manager it fills the screen ($size)" test "$size" = "1280x800"
shot "$out/without-window-manager.png"
xdotool windowfocus "$window" key Escape
exit_code_of "$app"
check "Esc ends it with exit code 0 ($exit_code)" test "$exit_code" = 0
app=""

echo "screenshots: $out"
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]

# The X session that the end-to-end tests drive the real program in: Xvfb,
# openbox, and helpers that wait for a condition rather than for a guessed time.
# Sourced by the test scripts; they set `program`, `out` and `x_ping` first.
#
# Only the shell that started the program may wait for it, so every helper
# that starts or reaps a process runs in the test's own shell, never inside $(...).

for tool in Xvfb openbox xdotool wmctrl xprop xwininfo xclip import convert compare tesseract; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x "${x_ping:-}" ] || { echo "SKIP: the x_ping helper is not built"; exit 77; }

title="Betrachtung der Betastrahlung beim Velkora"
app=""
wm=""
xvfb=""

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false when time runs out.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

start_display() {
  rm -f "$out/xvfb-display"
  exec 3>"$out/xvfb-display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  wait_for 10 test -s "$out/xvfb-display" || { echo "FAILED: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -1 "$out/xvfb-display")"
}

# openbox is ready once it has announced itself and published the work area,
# which it does after it has taken over the screen.
window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='
}
start_window_manager() {
  openbox >"$out/openbox.log" 2>&1 &
  wm=$!
  wait_for 10 window_manager_ready || { echo "FAILED: openbox did not start"; exit 1; }
}
stop_window_manager() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  wm=""
}

cleanup() {
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

window_id_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; } # mapped windows only
window_named() { # window_named TITLE: sets `found` to its id, waiting up to 10 s
  local deadline=$((SECONDS + 10))
  found=$(window_id_named "$1")
  while [ -z "$found" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
    found=$(window_id_named "$1")
  done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
window_size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
window_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }

shot() { import -window root "$1"; }
blue_pixels() { convert "$1" -fill black +opaque '#0000FF' -fill white -opaque '#0000FF' -format '%[fx:round(mean*w*h)]' info:; }
chart_shown() { # chart_shown SHOT: takes a screenshot and tells whether the blue curve is on it
  shot "$1" && [ "$(blue_pixels "$1")" -gt 500 ]
}

# start_program [ENV=VALUE...]: starts it and waits for its window and the
# start-up chart; sets `app` and `window` (empty when no window came).
start_program() {
  env "$@" "$program" >"$out/velkora.log" 2>&1 &
  app=$!
  window_named "$title"
  window="$found"
  [ -n "$window" ] || return 0
  wait_for 10 viewable "$window"
  wait_for 10 chart_shown "$out/.start.png"
}

# exit_code_of PID: waits for the program in this shell and sets `exit_code`;
# a watchdog ends it after 5 s, which gives 137.
exit_code_of() {
  local pid=$1 dog
  (
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  ) &
  dog=$!
  wait "$pid"
  exit_code=$?
  wait "$dog" 2>/dev/null
}

# --- Finding the controls on the screen, by OCR of a screenshot.
panel_left=0

# The control panel starts right of the chart's white area.
find_panel() { # find_panel SHOT
  local edge
  edge=$(convert "$1" -crop 1280x1+0+400 +repage txt:- | awk -F'[,:]' '/#FFFFFF/ { x = $1 } END { print x + 0 }')
  panel_left=$((edge + 5))
}

# Words of the control panel, found on the screen: "left top width height text", in screen pixels.
read_panel() { # read_panel SHOT
  convert "$1" -crop 400x300+"$panel_left"+0 +repage -resize 300% -colorspace Gray "$out/panel.png"
  tesseract "$out/panel.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x0="$panel_left" 'NR > 1 && $12 != "" && $11 > 30 {
      printf "%d %d %d %d %s\n", x0 + $7 / 3, $8 / 3, $9 / 3, $10 / 3, $12 }'
}
word_at() { # word_at WORDS TEXT: "x y" of the word's centre
  awk -v w="$2" '$5 == w { printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2; exit }' <<<"$1"
}
word_box() { awk -v w="$2" '$5 == w { print $1, $2, $3, $4; exit }' <<<"$1"; }

# answers WINDOW: the program that owns the window answers a ping within 5 s.
answers() { "$x_ping" "$1" 5000; }

#!/usr/bin/env bash
# A bounded monkey: drives the real program under Xvfb with openbox with
# random clicks, typed digits, pasted random texts (NUL bytes and texts of 9
# and 10 bytes among them), clicks on "Rechnen", resizes and the error
# dialog's OK, from a fixed seed. It fails when the program ends by itself
# (a crash, a signal, any exit), when its window does not answer for 5 s, or
# when Esc at the end does not end it with exit code 0.
#   monkey_e2e.sh PATH-TO-velkora OUTPUT-FOLDER PATH-TO-x_ping [SEED [SECONDS]]
set -uo pipefail
program="$1"
out="$2"
x_ping="$3"
seed="${4:-1}"
duration="${5:-60}"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

fail() { echo "FAILED: $* (seed $seed, after $actions actions)"; echo "0 passed, 1 failed"; exit 1; }
RANDOM=$seed
actions=0
dialogs=0
log="$out/actions.log"
: >"$log"

start_display
start_window_manager
start_program LC_ALL=C.UTF-8
[ -n "$window" ] || fail "the window did not appear"

# The controls, found once: the layout is made at the first paint and then
# stays where it is in the window, whatever its size.
shot "$out/monkey-start.png"
find_panel "$out/monkey-start.png"
words=$(read_panel "$out/monkey-start.png")
read -r wx wy < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
read -r bx by < <(word_at "$words" "Rechnen")
fields=()
for caption in Beladung Gesamtzeit Zeitpunkt; do
  read -r cx cy cw ch < <(word_box "$words" "$caption")
  [ -n "${cx:-}" ] && fields+=("$((cx + 20 - wx)) $((cy + ch + 16 - wy))")
done
[ -n "${bx:-}" ] && [ "${#fields[@]}" -eq 3 ] || fail "the button and the three fields were not found"
button="$((bx - wx)) $((by - wy))"

# A text of 1 to 10 characters, with the escapes of printf's %b: digits, signs, prefixes,
# letters, blanks, tabs, NUL bytes and a two-byte letter.
alphabet=(0 1 2 3 4 5 6 7 8 9 - + '$' x % '&' a Z ' ' '\t' '\x00' '\xc3\xa4')
random_text() {
  local length=$((RANDOM % 10 + 1)) text="" i
  for ((i = 0; i < length; i++)); do text+="${alphabet[RANDOM % ${#alphabet[@]}]}"; done
  printf '%s' "$text"
}
click_at() { # click_at "X Y" in the window
  local x y
  read -r x y <<<"$1"
  xdotool mousemove --window "$window" "$x" "$y" click 1
}
random_field() { echo "${fields[RANDOM % 3]}"; }

# The error dialog: a window titled velkora that stands for the main window.
# (Qt keeps a hidden window of that name too, which stands for none.)
error_dialog() {
  local id
  for id in $(xdotool search --name '^velkora$' 2>/dev/null); do
    xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return; }
  done
}
dialog_gone() { [ -z "$(error_dialog)" ]; }
# Once the program has answered a ping, whatever the last action set off has
# happened: a dialog it raised exists, though it may not be mapped yet.
answer_dialog() {
  local dialog
  dialog=$(error_dialog)
  [ -n "$dialog" ] || return 0
  dialogs=$((dialogs + 1))
  wait_for 5 viewable "$dialog" || fail "the error dialog was not shown"
  # OK is the default button: Return answers it.
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  xdotool key Return
  echo "dialog $dialogs answered with OK" >>"$log"
  wait_for 5 dialog_gone || fail "the error dialog did not close on OK"
}

deadline=$((SECONDS + duration))
while [ "$SECONDS" -lt "$deadline" ]; do
  actions=$((actions + 1))
  read -r width height < <(window_size "$window" | tr x ' ')
  case $((RANDOM % 10)) in
  0 | 1)
    where="$((RANDOM % width)) $((RANDOM % height))"
    echo "click at $where" >>"$log"
    click_at "$where"
    ;;
  2 | 3)
    digits=$((RANDOM % 1000000))
    echo "type $digits into a field" >>"$log"
    click_at "$(random_field)"
    xdotool key ctrl+a type --delay 5 "$digits"
    ;;
  4 | 5)
    text=$(random_text)
    echo "paste '$text' into a field" >>"$log"
    printf '%b' "$text" | xclip -selection clipboard
    click_at "$(random_field)"
    xdotool key ctrl+a key ctrl+v
    ;;
  6 | 7)
    echo "click Rechnen" >>"$log"
    click_at "$button"
    ;;
  8)
    if [ $((RANDOM % 3)) -eq 0 ]; then
      echo "maximise" >>"$log"
      wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
    else
      size="$((RANDOM % 1200 + 80)) $((RANDOM % 760 + 40))"
      echo "resize to $size" >>"$log"
      wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
      xdotool windowsize "$window" $size
    fi
    ;;
  9)
    key=$(printf '%s\n' Tab BackSpace Delete Left Right Home End space | shuf -n 1 --random-source=<(yes "$RANDOM"))
    echo "key $key" >>"$log"
    xdotool key "$key"
    ;;
  esac
  kill -0 "$app" 2>/dev/null || {
    exit_code_of "$app"
    app=""
    fail "the program ended by itself with exit code $exit_code"
  }
  answers "$window" || fail "the window did not answer for 5 s"
  answer_dialog
done

shot "$out/monkey-end.png"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Escape
exit_code_of "$app"
app=""
echo "monkey (seed $seed): $actions actions, $dialogs error dialogs in ${duration} s; Esc ended it with exit code $exit_code"
[ "$exit_code" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"

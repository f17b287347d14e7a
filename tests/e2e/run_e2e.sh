#!/usr/bin/env bash
# A user session with the real program on a virtual X screen, driven only by
# keyboard and mouse: open a Shift_JIS file, replace, save as, decline to
# quit with unsaved text, fail to save as into a FIFO and a missing folder
# and save, then quit. Usage: run_e2e.sh path/to/velquist
set -uo pipefail

VELQUIST=$(realpath "${1:?usage: run_e2e.sh path/to/velquist}")
[ -x "$VELQUIST" ] || { echo "FAIL: $VELQUIST is not an executable"; exit 1; }
for tool in Xvfb xdotool import convert cmp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps test)"; exit 1; }
done

# The session runs on a private virtual screen (this script again, under with-xvfb).
if [ "${2:-}" != --on-private-screen ]; then
  HERE=$(dirname "$(realpath "$0")")
  exec bash "$HERE/../../scripts/with-xvfb" bash "$0" "$VELQUIST" --on-private-screen
fi

WORK=$(mktemp -d /tmp/velquist-e2e-XXXXXX)
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

START=$(date +%s.%N)
step() { printf -- '--- %5.1f s  %s\n' "$(awk -v s="$START" -v n="$(date +%s.%N)" 'BEGIN { print n - s }')" "$*"; }
fail() {
  echo "FAIL: $*"
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    import -window root "$WORK/failure.png" 2>/dev/null &&
      cp "$WORK/failure.png" "${TMPDIR:-/tmp}/velquist-e2e-failure.png" &&
      echo "screen at failure: ${TMPDIR:-/tmp}/velquist-e2e-failure.png"
  fi
  echo "program output:"; sed 's/^/  /' "$WORK/app.log" 2>/dev/null
  exit 1
}
# Waits until a command succeeds: polls it every 50 ms for at most the given
# seconds. Every step waits for what it needs this way, never a fixed time;
# X delivers the keys and clicks in the order they are sent, so only a new
# window (a menu, a dialog) has to be waited for before typing into it.
until_true() {  # seconds command...
  local seconds=$1; shift
  for _ in $(seq $((seconds * 20))); do
    "$@" && return 0
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

step "virtual screen $DISPLAY"

# --- the files: Shift_JIS, CR LF (ア = \203\101, こんにちは = \202\261\202\361\202\311\202\277\202\315)
printf '\203\101abc\r\nabc abc\r\n\202\261\202\361\202\311\202\277\202\315abc\202\261\r\nno match here\r\n' >"$WORK/input.txt"
printf '\203\101XY\r\nXY XY\r\n\202\261\202\361\202\311\202\277\202\315XY\202\261\r\nno match here\r\n' >"$WORK/expected.txt"
SAVED="$WORK/saved.txt"

# --- helpers (window geometry: client area at 180,100, 640x480)
WX=180 WY=100
# (No --sync: it waits for a motion that never comes when the pointer is
# there already; the server takes the move before the click anyway.)
click_at() { xdotool mousemove $((WX + $1)) $((WY + $2)) click 1; }
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
shown() { [ -n "$(visible "$1")" ]; }
gone() { [ -z "$(visible "$1")" ]; }
wait_window() {  # title [seconds]
  until_true "${2:-15}" shown "$1" && visible "$1"
}
wait_gone() {  # title [seconds]
  until_true "${2:-15}" gone "$1"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# A window of the program's besides those it had: a menu that opened.
windows_of_program() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
more_windows_than() { [ "$(windows_of_program)" -gt "$1" ]; }
# Opens the File menu (Alt+F first, a click on it on later tries) and,
# once it shows, chooses an item by its key.
file_menu() {  # key try
  local before
  before=$(windows_of_program)
  if [ "${2:-1}" = 1 ]; then xdotool key alt+f; else xdotool key Escape; click_at 30 10; fi
  until_true 3 more_windows_than "$before" || return 1
  xdotool key "$1"
}
focus_main() { has_focus "$MAIN" || xdotool windowfocus --sync "$MAIN" 2>/dev/null; }
# File > key until the window titled title shows (three tries). The editor is
# clicked first, so that the main window has the keyboard.
file_command() {  # key title
  for try in 1 2 3; do
    click_at 300 220
    file_menu "$1" "$try" && wait_window "$2" 5 >/dev/null && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended on File > $1 without showing \"$2\""
    echo "    \"$2\" did not appear (try $try)"
  done
  return 1
}
screen_not_blank() {  # png
  local sd colours
  sd=$(convert "$1" -crop 640x480+$WX+$WY +repage -format '%[fx:standard_deviation]' info:) || return 1
  colours=$(convert "$1" -crop 640x480+$WX+$WY +repage -format '%k' info:) || return 1
  echo "    $1: standard deviation $sd, $colours colours"
  awk -v s="$sd" -v c="$colours" 'BEGIN { exit !(s > 0.01 && c > 8) }'
}
# A screenshot in which the main window's area is not blank (yet).
shot() { import -window root "$1" 2>/dev/null && screen_not_blank "$1"; }

# --- start the program
step "start $VELQUIST"
(cd "$WORK" && exec env -u QT_QPA_PLATFORM HOME="$WORK" XDG_RUNTIME_DIR="$WORK" "$VELQUIST") >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(wait_window "Velquist" 20) || fail "the main window \"Velquist\" did not appear"
focus_main

# --- Open
step "open $WORK/input.txt"
file_command o "ファイルを開く" || fail "Alt+F, O did not open the dialog \"ファイルを開く\""
DIALOG=$(visible "ファイルを開く")
until_true 5 has_focus "$DIALOG" || fail "the open dialog did not take the keyboard"
xdotool type --delay 5 "$WORK/input.txt"
xdotool key Return
wait_gone "ファイルを開く" 10 || fail "the open dialog stayed after Return"
wait_window "Velquist - input.txt" 10 >/dev/null || fail "the title did not become \"Velquist - input.txt\" after the open"

# --- the two strings
step "search abc, replace with XY"
focus_main
click_at $((122 + 190)) $((422 + 10))
xdotool key ctrl+a; xdotool type --delay 5 "abc"
click_at $((122 + 190)) $((445 + 10))
xdotool key ctrl+a; xdotool type --delay 5 "XY"

# --- Replace
step "press the replace button"
shown=
for try in 1 2 3; do
  click_at $((515 + 55)) $((440 + 12))
  if RESULT=$(wait_window "処理結果" 5); then shown=1; break; fi
  echo "    no result dialog yet (try $try)"
done
[ -n "$shown" ] || fail "the replace button showed no \"処理結果\" dialog"
until_true 5 has_focus "$RESULT" || fail "the result dialog did not take the keyboard"
until_true 5 shot "$WORK/shot1.png" || fail "the main window area is blank with the result dialog shown"
eval "$(xdotool getwindowgeometry --shell "$RESULT")"
step "result dialog at $X,$Y ${WIDTH}x$HEIGHT"
cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2))
# Centred on the main window (or the screen), give or take a title bar.
if ! { [ $((cx - (WX + 320))) -ge -40 ] && [ $((cx - (WX + 320))) -le 40 ] &&
       [ $((cy - (WY + 240))) -ge -40 ] && [ $((cy - (WY + 240))) -le 40 ]; } &&
   ! { [ $((cx - 640)) -ge -40 ] && [ $((cx - 640)) -le 40 ] && [ $((cy - 512)) -ge -40 ] && [ $((cy - 512)) -le 40 ]; }; then
  fail "the result dialog is not centred (centre $cx,$cy)"
fi
xdotool mousemove "$cx" "$cy"
xdotool key Return
if ! wait_gone "処理結果" 3; then
  xdotool key Escape
  wait_gone "処理結果" 5 || fail "the result dialog did not close on Return or Escape"
fi
focus_main

# --- Save As
step "save as $SAVED"
file_command a "名前を付けて保存" || fail "Alt+F, A did not open the dialog \"名前を付けて保存\""
DIALOG=$(visible "名前を付けて保存")
until_true 5 has_focus "$DIALOG" || fail "the save dialog did not take the keyboard"
xdotool type --delay 5 "$SAVED"
xdotool key Return
wait_gone "名前を付けて保存" 10 || fail "the save dialog stayed after Return"
wait_window "Velquist - saved.txt" 10 >/dev/null || fail "the title did not become \"Velquist - saved.txt\" after the save"
[ -f "$SAVED" ] || fail "no file at $SAVED after the save"
cmp "$WORK/expected.txt" "$SAVED" || {
  echo "expected:"; od -c "$WORK/expected.txt" | head -20
  echo "saved:"; od -c "$SAVED" | head -20
  fail "the saved bytes differ from the input with abc replaced by XY"
}
step "saved bytes are right"

# --- one more edit, then decline to quit
step "edit, then Exit and answer いいえ"
focus_main
click_at 300 250
xdotool key End; xdotool type --delay 5 "z"
file_command x "確認" || fail "Exit with unsaved text did not ask \"確認\""
QUESTION=$(visible "確認")
until_true 5 has_focus "$QUESTION" || fail "the question did not take the keyboard"
xdotool key Escape
wait_gone "確認" 5 || fail "the question did not close on Escape"
until_true 5 shown "Velquist - saved.txt" || fail "the main window is gone after いいえ"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended although いいえ was chosen"
until_true 5 shot "$WORK/shot2.png" || fail "the main window area is blank after いいえ"
cmp -s "$WORK/expected.txt" "$SAVED" || fail "the saved file changed without a save"

# --- failed saves change nothing: a FIFO, a missing folder
# Save As to a path that fails: the message, then the title is still saved.txt.
save_as_fails() {  # path
  file_command a "名前を付けて保存" || fail "Alt+F, A did not open the dialog \"名前を付けて保存\""
  DIALOG=$(visible "名前を付けて保存")
  until_true 5 has_focus "$DIALOG" || fail "the save dialog did not take the keyboard"
  xdotool type --delay 5 "$1"
  xdotool key Return
  ERROR=$(wait_window "エラー" 10) || fail "no message after Save As to $1"
  until_true 5 has_focus "$ERROR" || fail "the message did not take the keyboard"
  until_true 5 shot "$WORK/failed-save.png" || fail "the main window area is blank with the message shown"
  xdotool key Return
  wait_gone "エラー" 5 || fail "the message did not close on Return"
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after Save As to $1"
  until_true 5 shown "Velquist - saved.txt" || fail "the title changed after a failed Save As to $1"
}
step "a broken pipe cannot end the program"
sigign=$(awk '/^SigIgn:/ { print $2 }' "/proc/$APP_PID/status")
(( (16#$sigign >> 12) & 1 )) || fail "SIGPIPE is not ignored (SigIgn $sigign)"
step "replace the text, then Save As into a FIFO read by head -c 100, and by sleep"
focus_main
click_at 300 220
xdotool key ctrl+a; xdotool type --delay 5 "final"
printf 'final' >"$WORK/final.txt"
mkfifo "$WORK/fifo"
for reader in "head -c 100" "sleep 60"; do
  $reader <"$WORK/fifo" >"$WORK/fifo.out" &
  READER=$!
  save_as_fails "$WORK/fifo"
  kill -0 "$READER" 2>/dev/null || fail "the FIFO's reader ($reader) ended: it was written"
  kill "$READER"; wait "$READER" 2>/dev/null
  [ -p "$WORK/fifo" ] || fail "the FIFO is gone"
  [ ! -s "$WORK/fifo.out" ] || fail "the FIFO's reader got bytes"
done
step "Save As into a missing folder, make the folder, then Save"
save_as_fails "$WORK/later/other.txt"
mkdir "$WORK/later"
focus_main
click_at 300 220
file_menu s || fail "Alt+F did not open the menu for Save"
until_true 10 cmp -s "$WORK/final.txt" "$SAVED" || fail "Save did not write the text into saved.txt, the file the title shows"
[ ! -e "$WORK/later/other.txt" ] || fail "Save wrote the name of the failed Save As"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
step "saved.txt got the bytes"
# Edited again, so that Exit asks.
xdotool key ctrl+End; xdotool type --delay 5 "z"

# --- quit
step "Exit and answer はい"
file_command x "確認" || fail "the second Exit did not ask \"確認\""
QUESTION=$(visible "確認")
until_true 5 has_focus "$QUESTION" || fail "the second question did not take the keyboard"
xdotool key Return
status=
for _ in $(seq 100); do
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    wait "$APP_PID"; status=$?; break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the program still runs 10 s after はい"
APP_PID=
[ "$status" = 0 ] || fail "the program ended with status $status"
cmp -s "$WORK/final.txt" "$SAVED" || fail "quitting without saving changed the saved file"
step "PASS"
exit 0

#!/usr/bin/env bash
# xterm_test.sh COMMAND...: the key wait in a real terminal emulator, opened
# as the desktop's menu entry opens it (xterm -e, under Xvfb), with the
# keys typed through the X server as a person types them, apart: a second
# Enter tapped 150 ms after the hours' does not close the bill, and a key
# 0.7 s after the bill ends the run at once, with status 0.
set -u
# COMMAND: the program, or the emulator and the program; the shell in the
# window starts it, and the process it starts runs the first word's file.
command=("$@")
started=$(realpath "$1")
. "$(dirname "$0")/support/checks.sh"
skip_without "apt-get install xterm xvfb xdotool" Xvfb xterm xdotool stty

Xvfb -displayfd 3 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
display_given() { [ -s "$work/display" ]; }
wait_until display_given || { echo "FAILED: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Opens the program in an xterm and waits until the window has the focus
# and the program has started.
open_window() {
  rm -f "$work/shell" "$work/status"
  xterm -geometry 80x24 -e sh -c 'echo $$ > "$1"; status=$2; shift 2; "$@"; echo $? > "$status"' \
    sh "$work/shell" "$work/status" "${command[@]}" &
  xterm_pid=$!
  # A window that is shown (mapped): one that is not yet cannot take the
  # focus (X_SetInputFocus: BadMatch), and keys typed then are lost.
  window=$(xdotool search --sync --onlyvisible --pid "$xterm_pid" | head -n 1)
  xdotool windowfocus --sync "$window"
  wait_until program_started
}
program_started() {
  [ -s "$work/shell" ] && program_pid=$(pgrep -P "$(cat "$work/shell")") &&
    [ "$(readlink "/proc/$program_pid/exe")" = "$started" ]
}
# The key wait has begun: the program's terminal is out of line mode.
waiting_raw() {
  stty -a -F "$(readlink "/proc/$program_pid/fd/0")" 2> /dev/null | grep -q -- '-icanon'
}
ended() { [ -s "$work/status" ]; }
waiting_or_ended() { ended || waiting_raw; }
# Whether the run ends within SECONDS (in steps of 0.05).
ends_within() {
  local steps
  steps=$(awk -v seconds="$1" 'BEGIN { print int(seconds / 0.05) }')
  for _ in $(seq "$steps"); do
    ended && return 0
    sleep 0.05
  done
  ended
}
# Types an answer and Enter, a key at a time.
answer() {
  xdotool type --delay 80 "$1"
  xdotool key Return
}
# KEY ends the waiting run, with status 0, and the window closes.
key_ends_the_run() {
  xdotool key "$1"
  if ! wait_until ended; then
    fail "the key did not end the run"
  elif [ "$(cat "$work/status")" != 0 ]; then
    fail "exit status $(cat "$work/status")"
  else
    pass
  fi
  wait "$xterm_pid"
}

# A double tap of Enter at the hours.
open_window
answer 5
answer Tamu
xdotool type 3
xdotool key Return
sleep 0.15  # the operator's finger, not a synchronisation
xdotool key Return
if ! wait_until waiting_or_ended; then
  fail "the key wait did not begin"
elif ends_within 1; then
  fail "the second Enter closed the bill"
else
  pass
  key_ends_the_run q
fi

# A key 0.7 s after the bill.
open_window
answer 5
answer Tamu
answer 3
if wait_until waiting_raw; then
  sleep 0.7  # the operator reading the bill
  xdotool key q
  if ends_within 0.3; then pass; else fail "a key 0.7 s after the bill did not end the run at once"; fi
else
  fail "the key wait did not begin"
fi
if ! ended; then
  kill "$program_pid" 2> /dev/null
fi
wait "$xterm_pid"
finish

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
# shellcheck source=support/checks.sh
. "$(dirname "$0")/support/checks.sh"
skip_without "apt-get install xterm xvfb xdotool" Xvfb xterm xdotool stty

# -noreset: an X server whose last client leaves resets, dropping the
# connections that come meanwhile; the xdotool commands and the windows
# come and go one after another here.
Xvfb -displayfd 3 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
display_given() { [ -s "$work/display" ]; }
wait_until display_given || { echo "FAILED: Xvfb did not start"; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# Opens the program in an xterm and waits until its window is mapped and
# has the focus, and the program has started. The font is the X server's
# own "fixed", which every server has, so that no font a machine lacks can
# slow the window or change it.
open_window() {
  rm -f "$work/shell" "$work/status"
  # shellcheck disable=SC2016 # the shell in the window expands them
  xterm -fn fixed -geometry 80x24 -e sh -c 'echo $$ > "$1"; status=$2; shift 2; "$@"; echo $? > "$status"' \
    sh "$work/shell" "$work/status" "${command[@]}" &
  xterm_pid=$!
  if ! wait_until window_mapped || ! wait_until window_focused; then
    echo "FAILED: xterm's window was not mapped and focused (window '${window:-}')"
    exit 1
  fi
  wait_until program_started
}
# The xterm's window, once the X server shows it (the focus can be given
# only to a window that is mapped).
window_mapped() {
  window=$(xdotool search --onlyvisible --pid "$xterm_pid" 2> /dev/null | head -n 1)
  [ -n "$window" ]
}
# Gives the window the focus, and whether it has it.
window_focused() {
  xdotool windowfocus "$window" 2> /dev/null
  [ "$(xdotool getwindowfocus 2> /dev/null)" = "$window" ]
}
program_started() {
  [ -s "$work/shell" ] && program_pid=$(pgrep -P "$(cat "$work/shell")") &&
    [ "$(readlink "/proc/$program_pid/exe")" = "$started" ]
}
# The key wait has begun: the program's terminal is out of line mode.
waiting_raw() {
  stty -a -F "$(readlink "/proc/$program_pid/fd/0")" 2> /dev/null | grep -q -- '-icanon'
}
# Its terminal still in line mode: the key wait has not begun.
in_line_mode() {
  stty -a -F "$(readlink "/proc/$program_pid/fd/0")" 2> /dev/null | grep -qE '(^| )icanon( |$)'
}
ended() { [ -s "$work/status" ]; }
waiting_or_ended() { ended || waiting_raw; }
# Ends the program if it still runs, and waits for its window to close.
close_window() {
  if ! ended; then
    kill "$program_pid" 2> /dev/null
  fi
  wait "$xterm_pid"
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

# A double tap of Enter at the hours, the second Enter 150 ms after the
# first. The key wait cannot begin before the first Enter, so a second one
# sent less than the half second after the first was pressed, or sent
# while the terminal was still in line mode, reached the program before
# the wait or in its first half second: it must not end the run. Sent
# later, as a machine busy elsewhere can make it, it proves nothing either
# way, and the double tap is tried again, three times at most. (What xterm
# itself takes to hand the key on is not measured.)
double_enter() {
  local pressed sent before_the_wait=
  open_window
  answer 5
  answer Tamu
  xdotool type 3
  pressed=$(now_us)
  xdotool key Return
  sleep 0.15  # the operator's finger, not a synchronisation
  xdotool key Return
  sent=$(now_us)
  in_line_mode && before_the_wait=yes
  if ! wait_until waiting_or_ended; then
    fail "the key wait did not begin"
  elif [ -z "$before_the_wait" ] && ((sent - pressed >= 500000)); then
    echo "note: the second Enter was sent $(((sent - pressed) / 1000)) ms after the first; once more"
    close_window
    return 1
  elif wait_within 1 ended; then
    fail "the second Enter closed the bill"
  else
    pass
    key_ends_the_run q
    return 0
  fi
  close_window
  return 0
}
for _ in 1 2 3; do
  double_enter && break
done || fail "the second Enter was never sent within the half second"

# A key 0.7 s after the bill.
open_window
answer 5
answer Tamu
answer 3
if wait_until waiting_raw; then
  sleep 0.7  # the operator reading the bill
  xdotool key q
  if wait_within 0.3 ended; then pass; else fail "a key 0.7 s after the bill did not end the run at once"; fi
else
  fail "the key wait did not begin"
fi
close_window
finish

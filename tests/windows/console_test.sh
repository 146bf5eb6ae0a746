#!/usr/bin/env bash
# console_test.sh EXE: biaya-warnet.exe under Wine in a console that tmux
# shows at 80x24, as the operator sees it: the prompts, the cleared screen
# with the bill at its top and the cursor at the start of the sixth line,
# the key wait and its ending. Then once more with the bill sent to a file,
# whose bytes must be exact, CR LF line breaks and all.
set -u
exe=$1
. "$(dirname "$0")/common.sh"
skip_without wine tmux

socket=$work/tmux.sock
tmux_() { tmux -S "$socket" "$@"; }

# Starts the .exe in a fresh tmux session, under a shell that records the
# terminal's mode before and after and the exit status. The shell outlives a
# Ctrl+C, which reaches the .exe with its default handling.
start() {
  rm -f "$work/status" "$work/before" "$work/after"
  tmux_ -f /dev/null new-session -d -x 80 -y 24 -s bill \
    "sh -c 'trap : INT; stty -g > \"$work/before\"; wine \"$exe\" $1;
            echo \$? > \"$work/status\"; stty -g > \"$work/after\"'" \; \
    set-option -t bill remain-on-exit on > /dev/null
}

mode_kept() { [ -s "$work/before" ] && cmp -s "$work/before" "$work/after"; }

stop() { tmux_ kill-server 2> /dev/null; }

screen() { tmux_ capture-pane -p -t bill; }
pane() { tmux_ display-message -p -t bill "$1"; }

# Polls until COMMAND succeeds, for at most 30 seconds.
wait_until() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -ge 600 ] && return 1
    sleep 0.05
  done
}

shows() { screen | grep -qF -- "$1"; }
ended() { [ "$(pane '#{pane_dead}')" = 1 ]; }
cursor_at() { [ "$(pane '#{cursor_x},#{cursor_y}')" = "$1" ]; }

# The bill alone at the top of the screen: three lines, the rest blank.
bill_screen() {
  printf '%s\n' "1 Jam Pertama             Rp.$1" "Jam Berikutnya            Rp.$2" \
    "Total yang harus dibayar: Rp.$3"
  for _ in $(seq 21); do echo; done
}

answer() {
  local prompt=$1 keys=$2
  if ! wait_until shows "$prompt"; then
    fail "the prompt '$prompt' never showed"
    return 1
  fi
  tmux_ send-keys -t bill -l "$keys"
  tmux_ send-keys -t bill Enter
}

# Whether the run is still waiting a moment (0.3 seconds) from now.
still_waiting() {
  for _ in 1 2 3 4 5 6; do
    ended && return 1
    sleep 0.05
  done
}

key_ends_the_run() {
  if ! still_waiting; then
    fail "the run ended before a key was pressed"
    return
  fi
  tmux_ send-keys -t bill "$1"
  if ! wait_until ended; then
    fail "the key did not end the run"
  elif [ "$(cat "$work/status" 2> /dev/null)" != 0 ]; then
    fail "exit status $(cat "$work/status" 2> /dev/null)"
  elif ! mode_kept; then
    fail "the terminal's mode changed"
  else
    pass
  fi
}

on_screen() {
  start ""
  answer "Nama Urut Komputer:" 5 && answer "Nama Pengguna:" "Tamu 7" &&
    answer "Lama Pemakaian Komputer (Per Jam):" 3
  bill_screen 3500 6000 9500 > "$work/expected"
  if wait_until cursor_at 0,5 && wait_until shows "Rp.9500" && screen > "$work/screen" &&
    same_bytes "$work/expected" "$work/screen"; then
    pass
  else
    fail "the summary screen is not the bill alone at the top, cursor at 0,5"
    cat "$work/screen"
  fi
  key_ends_the_run q
  stop
}

bill_to_a_file() {
  start "> \"$work/bill\""
  # The prompts go to the file, each written out before its number is read;
  # the console still takes the typed answers.
  file_shows() { grep -qF -- "$1" "$work/bill" 2> /dev/null; }
  wait_until file_shows "Nama Urut Komputer:" || fail "the first prompt never reached the file"
  tmux_ send-keys -t bill -l 5; tmux_ send-keys -t bill Enter
  tmux_ send-keys -t bill -l Tamu; tmux_ send-keys -t bill Enter
  wait_until file_shows "Lama Pemakaian" || fail "the last prompt never reached the file"
  tmux_ send-keys -t bill -l 3; tmux_ send-keys -t bill Enter
  blank_screen() { [ -z "$(screen | tr -d '\n ')" ] && cursor_at 0,0; }
  if wait_until blank_screen; then pass; else fail "the console was not cleared"; fi
  key_ends_the_run Up
  expected_output 3500 6000 9500 > "$work/expected"
  if same_bytes "$work/expected" "$work/bill"; then pass; else fail "the file's bytes differ"; fi
  stop
}

# Ctrl+C at a question ends the run at once: no bill, the terminal as it was.
# (Wine gives no Windows exit status for it worth checking.)
ctrl_c_at_a_question() {
  start ""
  answer "Nama Urut Komputer:" 5 && wait_until shows "Nama Pengguna:"
  tmux_ send-keys -t bill C-c
  if ! wait_until ended; then
    fail "Ctrl+C at a question did not end the run"
  elif shows "Rp." || ! mode_kept; then
    fail "Ctrl+C at a question showed a bill or changed the terminal's mode"
  else
    pass
  fi
  stop
}

on_screen
bill_to_a_file
ctrl_c_at_a_question
finish

# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034 # $work and the tables are checks.sh's and texts.sh's, sourced first; what it sets is for the tests
# The tests' tmux driver: a program run in a fresh tmux session at 80x24,
# seen as the operator sees it, cell by cell, and typed at key by key.
# Sourced after checks.sh and texts.sh; needs tmux.

socket=$work/tmux.sock
tmux_() { tmux -S "$socket" "$@"; }

# Starts COMMAND in a fresh tmux session, in $work, under a shell that
# records the terminal's mode before and after and the exit status. The
# shell outlives a Ctrl+C, which reaches the program with its default
# handling. Ctrl+Z is no suspend character here, so that it reaches the
# program (a Windows console reads it as the end of input).
#
# Under Wine a console host (conhost.exe) drives the terminal and outlives
# the program by a second or so: "after" is read, and the shell ends, only
# once no console host is left in the session (10 seconds at most), so that
# the mode read is the one left to the next program, and ending the session
# never kills a console host still at work. (Wine's other processes, its
# desktop and services, may live on in the session for good.)
start_command() {
  rm -f "$work/status" "$work/before" "$work/after"
  cat > "$work/run.sh" <<SCRIPT
cd "$work"
trap : INT
stty susp undef
stty -g > before
$1
echo \$? > status
# The console hosts, found once (none starts once the command has ended),
# then waited for by their numbers: a search of every process at each look
# took more of the machine than the runs it waited on.
hosts=\$(pgrep -s \$\$ -x conhost.exe)
hosts_gone() { for host in \$hosts; do [ ! -e /proc/\$host ] || return 1; done; }
$(declare -f wait_within)
wait_within 10 hosts_gone
stty -g > after
SCRIPT
  tmux_ -f /dev/null new-session -d -x 80 -y 24 -s bill "bash '$work/run.sh'" \; \
    set-option -t bill remain-on-exit on > /dev/null
}

mode_kept() { [ -s "$work/before" ] && cmp -s "$work/before" "$work/after"; }
# The two modes, as stty -g gives them, for a failure's message.
modes_seen() { echo "before $(cat "$work/before" 2> /dev/null), after $(cat "$work/after" 2> /dev/null)"; }
status_is() { [ "$(cat "$work/status" 2> /dev/null)" = "$1" ]; }

# Ends the session. The socket goes with it, so that the next session
# starts a server of its own rather than reach the one on its way out.
stop() {
  tmux_ kill-server 2> /dev/null
  rm -f "$socket"
}

# However the test ends (early on a failure too, or stopped by a signal),
# its tmux server ends with it rather than live on with the program.
trap 'stop; rm -rf "$work"' EXIT
trap 'exit 143' TERM HUP INT

screen() { tmux_ capture-pane -p -t bill; }
pane() { tmux_ display-message -p -t bill "$1"; }

shows() { screen | grep -qF -- "$1"; }
ended() { [ "$(pane '#{pane_dead}')" = 1 ]; }
cursor_at() { [ "$(pane '#{cursor_x},#{cursor_y}')" = "$1" ]; }

# bill_screen BILL: the bill (a row's, as texts.sh gives it) alone at the
# top of the screen, the rest blank.
bill_screen() {
  printf '%s' "$1" | as_cells
  for _ in $(seq 19); do echo; done
}

# answer_keys PROMPT KEYS...: once the prompt (a name in run_text.txt)
# shows, sends KEYS in tmux's key names ("7 C-z Enter").
answer_keys() {
  local prompt
  prompt=$(on_screen "$1")
  shift
  if ! wait_until shows "$prompt"; then
    fail "the prompt '$prompt' never showed"
    return 1
  fi
  tmux_ send-keys -t bill "$@"
}

# answer PROMPT TEXT: once the prompt shows, types TEXT as it stands, then
# Enter.
answer() { answer_keys "$1" -l "$2" && tmux_ send-keys -t bill Enter; }

# answer_all COMPUTER USER HOURS: answers the three questions in turn.
answer_all() {
  answer computer_prompt "$1" && answer user_prompt "$2" && answer hours_prompt "$3"
}

# screen_is FILE: whether the screen, every one of its rows, is FILE.
screen_is() { screen > "$work/screen" && cmp -s "$1" "$work/screen"; }

# shows_the_bill_of FILE: whether the screen comes to be FILE (the bill
# alone at its top), the cursor below the bill; shows both screens row by
# row where it does not.
shows_the_bill_of() {
  wait_until cursor_at 0,5 && wait_until screen_is "$1" && return 0
  screen > "$work/screen"
  same_bytes "$1" "$work/screen"
  echo "cursor at $(pane '#{cursor_x},#{cursor_y}')"
  return 1
}

# shows_bill_screen BILL: whether the screen is the bill alone at its top,
# the cursor below it.
shows_bill_screen() {
  bill_screen "$1" > "$work/expected"
  shows_the_bill_of "$work/expected"
}

# check_bill_screen WHAT BILL: passes if the screen is the bill alone at
# its top, the cursor below it; fails saying WHAT otherwise.
check_bill_screen() {
  if shows_bill_screen "$2"; then
    pass
  else
    fail "$1: not this bill alone at the top, the cursor at 0,5: $2"
  fi
}

# Whether the run is still waiting a moment (0.7 seconds, or SECONDS) from
# now: past the half second after the bill in which keys are dropped, so
# that a key sent next counts.
# shellcheck disable=SC2120 # SECONDS may be left out
still_waiting() { ! wait_within "${1:-0.7}" ended; }

# key_ends_the_run KEY: the run waits on without a key, then KEY, pressed
# once the half second after the bill in which keys are ignored is over,
# ends it with status 0 and the terminal's mode as it was.
key_ends_the_run() {
  if ! still_waiting; then
    fail "the run ended before a key was pressed"
    return
  fi
  tmux_ send-keys -t bill "$1"
  if ! wait_until ended; then
    fail "the key did not end the run"
  elif ! status_is 0; then
    fail "exit status $(cat "$work/status" 2> /dev/null)"
  elif ! mode_kept; then
    fail "the terminal's mode changed: $(modes_seen)"
  else
    pass
  fi
}

# typed_sample_bill: the bill table's first row, one ordinary run, for the
# tests that type it: its three answers in `sample_typed`, its first-hour,
# further-hours and total amounts in `sample_amounts`, its bill in
# `sample_bill_text`.
typed_sample_bill() {
  mapfile -t sample_typed <<< "${bill_runs[1]%$'\n'}"
  sample_amounts=("${bill_runs[@]:2:3}")
  sample_bill_text=${bill_runs[5]}
  if [ "${#sample_typed[@]}" -ne 3 ]; then
    echo "the bill table's first row is not three answers: ${bill_runs[1]}"
    exit 1
  fi
}

# bill_alone_on_a_screen_with_history COMMAND KEY [SCREEN]: the bill of
# the table's first row on the screen after the scrollback was filled: the
# bill alone at the top (the whole screen SCREEN, a file, when given), the
# cursor below it, tmux's history emptied by the erase of the scrollback,
# then KEY ends the run. COMMAND runs the program.
bill_alone_on_a_screen_with_history() {
  local command=$1 key=$2 expected=${3:-}
  typed_sample_bill
  if [ -z "$expected" ]; then
    expected=$work/expected-bill
    bill_screen "$sample_bill_text" > "$expected"
  fi
  start_command "seq 50; $command"
  answer_all "${sample_typed[@]}"
  if shows_the_bill_of "$expected"; then
    pass
  else
    fail "after a scrollback: not the bill alone at the top, the cursor at 0,5"
  fi
  local history
  history=$(pane '#{history_size}')
  if [ "$history" = 0 ]; then pass; else fail "the scrollback kept $history lines"; fi
  key_ends_the_run "$key"
  stop
}

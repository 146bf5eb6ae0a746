#!/usr/bin/env bash
# console_test.sh EXE PROBE: biaya-warnet.exe under Wine in a console that
# tmux shows at 80x24, as the operator sees it: the prompts, the cleared
# screen with the bill at its top and the cursor at the start of the sixth
# line, tmux's history erased, the key wait and its ending; an Enter typed
# ahead of the wait or in its first half second; a console whose input or
# output an earlier program left in a broken mode; the bill sent to a file,
# whose bytes must be exact; the end of input typed at each question;
# answers from a file and a pipe with the key still read on the console, and
# a first line longer than a read, from a file and typed; a long hours line
# typed in cmd, none of whose rest reaches cmd; the colours the console
# started in; Ctrl+C at a question and in the key wait. PROBE
# (console_probe.exe) checks the key wait's passed-over events and the
# clearing of a tall screen buffer from inside the console.
set -u
exe=$1
probe=$2
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
# shellcheck source=../support/tmux.sh
. "$(dirname "$0")/../support/tmux.sh"
skip_without "apt-get install wine tmux" wine tmux

# cmd finds both by name in the folder every run starts in.
cp "$exe" "$work/biaya-warnet.exe"
cp "$probe" "$work/console_probe.exe"

# The bill when no hours are read.
bill_row "no answers at all"
no_hours_bill=$row_bill_text
# The answers typed in most runs, 5, Tamu and 3, and those that cmd
# redirects into the .exe: the table's row for them, and their bill.
bill_row "carriage returns"
printf '%s' "$row_answers" > "$work/answers.txt"
answers_bill=$row_bill_text
answers_output=$row_output
answers_total=${row_bill[2]}
# The same with a long first line, 600 blanks after the 5.
printf '5%600s\r\nTamu\r\n3\r\n' '' > "$work/long-line.txt"

# Starts biaya-warnet.exe with ARGUMENTS (redirections, say).
start() { start_command "wine biaya-warnet.exe $1"; }

# A second Enter after the hours' Enter, as quick operators type, does not
# end the key wait: sent with it (it is queued before the wait begins), or
# 150 ms after it (it arrives in the wait's first half second, a double
# Enter). Still waiting a second later; a key then ends it. Started
# directly and through cmd, as a double-click or a shortcut starts it.
# The wait cannot begin before the hours' Enter, so a second Enter sent
# less than the half second after it was in time; one that the machine
# sent later proves nothing, and the case is tried again, three times at
# most.
second_enter_after_the_hours() {
  local what command gap tries
  while IFS='|' read -r what command gap; do
    tries=1
    until second_enter_case "$what" "$command" "$gap"; do
      if [ "$tries" -eq 3 ]; then
        fail "$what: the second Enter was never sent within the half second"
        break
      fi
      tries=$((tries + 1))
    done
  done <<'CASES'
with the hours' Enter, started directly|wine biaya-warnet.exe|0
with the hours' Enter, through cmd|wine cmd /c biaya-warnet.exe|0
150 ms after, started directly|wine biaya-warnet.exe|0.15
150 ms after, through cmd|wine cmd /c biaya-warnet.exe|0.15
CASES
}
# second_enter_case WHAT COMMAND GAP: one case; false, with no check made,
# when the second Enter was sent too late to tell.
second_enter_case() {
  local pressed sent
  start_command "$2"
  answer computer_prompt 5 && answer user_prompt Tamu && answer_keys hours_prompt 3
  pressed=$(now_us)
  tmux_ send-keys -t bill Enter
  # The gap between the two presses is what is tried, not a wait.
  sleep "$3"
  tmux_ send-keys -t bill Enter
  sent=$(now_us)
  if ((sent - pressed >= 500000)); then
    echo "note: $1: the second Enter was sent $(((sent - pressed) / 1000)) ms after the first; once more"
    stop
    return 1
  fi
  if ! wait_until shows "$(on_screen total_label)$answers_total"; then
    fail "$1: no bill"
  elif ! still_waiting 1; then
    fail "$1: the second Enter ended the key wait"
  elif ! shows_bill_screen "$answers_bill"; then
    fail "$1: not the bill alone at the top"
    cat "$work/screen"
  else
    key_ends_the_run q
  fi
  stop
}

# Whether PROBE's report gives the console's input mode INPUT and its
# output mode OUTPUT ("-": either) before the run, and each the same after.
reported_modes_are() {
  local in_before in_after status out_before out_after
  # shellcheck disable=SC2034 # the report's fields in their order; its status is not looked at here
  wait_until test -s "$work/report.txt" &&
    read -r in_before in_after status out_before out_after < <(tr -d '\r' < "$work/report.txt") ||
    return 1
  [ "$in_before" = "$in_after" ] && [ "$out_before" = "$out_after" ] &&
    { [ "$1" = - ] || [ "$1" = "$in_before" ]; } && { [ "$2" = - ] || [ "$2" = "$out_before" ]; }
}

# A console whose modes an earlier program left broken: its input without
# line input, echo and processed input (1f0 rather than the usual 1f7), or
# its output without processed output and wrap at the end of a line (0
# rather than 3), where tabs and line breaks would show as glyphs. The
# questions still take typed lines, the bill's rows stand as they should,
# and the modes after the run are the ones found, also when Ctrl+C at a
# question ends it. PROBE reads the modes back after the run. For the
# bill, an earlier program run by cmd leaves the mode; for Ctrl+C, PROBE
# leaves them itself, with no cmd around it: Wine's cmd ends at a Ctrl+C
# even while it waits for its child, and its ending ends the shell and
# with it PROBE, before PROBE's report is written.
console_left_in_broken_modes() {
  local what leave input output
  while IFS='|' read -r what leave input output; do
    rm -f "$work/report.txt"
    start_command "wine cmd /c \"console_probe.exe $leave & console_probe.exe run report.txt biaya-warnet.exe\""
    answer_all 5 Tamu 3
    check_bill_screen "$what" "$answers_bill"
    key_ends_the_run q
    if reported_modes_are "$input" "$output"; then
      pass
    else
      fail "$what: the modes before and after: $(cat "$work/report.txt")"
    fi
    stop
  done <<'CASES'
input left at 1f0|set-mode 1f0|1f0|-
output left at 0|set-output-mode 0|-|0
CASES

  rm -f "$work/report.txt"
  start_command "wine console_probe.exe run report.txt biaya-warnet.exe 1f0 0"
  answer computer_prompt 5 && wait_until shows "$(on_screen user_prompt)"
  tmux_ send-keys -t bill C-c
  if ! wait_until ended; then
    fail "left at 1f0 and 0: Ctrl+C at a question did not end the run"
  elif ! reported_modes_are 1f0 0; then
    fail "left at 1f0 and 0, Ctrl+C at a question: report '$(cat "$work/report.txt" 2> /dev/null)'," \
      "exit status '$(cat "$work/status" 2> /dev/null)', screen: $(screen | tr -s '\n' '|')"
  else
    pass
  fi
  stop
}

bill_to_a_file() {
  start "> bill"
  # The prompts go to the file, each written out before its number is read;
  # the console still takes the typed answers.
  file_shows() { grep -qF -- "$1" "$work/bill" 2> /dev/null; }
  wait_until file_shows "${text[computer_prompt]}" || fail "the first prompt never reached the file"
  tmux_ send-keys -t bill -l 5; tmux_ send-keys -t bill Enter
  tmux_ send-keys -t bill -l Tamu; tmux_ send-keys -t bill Enter
  wait_until file_shows "${text[hours_prompt]}" || fail "the last prompt never reached the file"
  tmux_ send-keys -t bill -l 3; tmux_ send-keys -t bill Enter
  blank_screen() { [ -z "$(screen | tr -d '\n ')" ] && cursor_at 0,0; }
  if wait_until blank_screen; then pass; else fail "the console was not cleared"; fi
  key_ends_the_run Up
  printf '%s' "$answers_output" | with_crlf > "$work/expected"
  if same_bytes "$work/expected" "$work/bill"; then pass; else fail "the file's bytes differ"; fi
  stop
}

# Ctrl+C at a question ends the run at once: no bill, the terminal as it was.
# (Wine gives no Windows exit status for it worth checking.)
ctrl_c_at_a_question() {
  start ""
  answer computer_prompt 5 && wait_until shows "$(on_screen user_prompt)"
  tmux_ send-keys -t bill C-c
  if ! wait_until ended; then
    fail "Ctrl+C at a question did not end the run"
  elif shows "$(on_screen first_hour_label)"; then
    fail "Ctrl+C at a question showed a bill"
  elif ! mode_kept; then
    fail "Ctrl+C at a question changed the terminal's mode: $(modes_seen)"
  else
    pass
  fi
  stop
}

# The end of input typed at the console: Ctrl+Z alone ends it at once, and
# Ctrl+Z after text hands the text over, then ends the input. Each case:
# what, the keys at each question ("-": that question reads nothing), and
# the bill: that of the answers 5, Tamu and 3, or that of no hours.
end_of_input_at_the_console() {
  local what q1 q2 q3 billed
  while IFS='|' read -r what q1 q2 q3 billed; do
    start ""
    # shellcheck disable=SC2086
    answer_keys computer_prompt $q1 && answer_keys user_prompt $q2 &&
      if [ "$q3" != - ]; then answer_keys hours_prompt $q3; fi
    if [ "$billed" = "no hours" ]; then
      check_bill_screen "$what" "$no_hours_bill"
    else
      check_bill_screen "$what" "$answers_bill"
    fi
    key_ends_the_run q
    stop
  done <<'CASES'
Ctrl+Z alone at the computer number|C-z Enter|Tamu Enter|-|no hours
Ctrl+Z alone at the name|5 Enter|C-z Enter|3 Enter|the answers
Ctrl+Z alone at the hours|5 Enter|Tamu Enter|C-z Enter|no hours
a number then Ctrl+Z at the computer number|5 C-z Enter|Tamu Enter|3 Enter|the answers
a name then Ctrl+Z|5 Enter|Tamu C-z Enter|3 Enter|the answers
a number then Ctrl+Z at the hours|5 Enter|Tamu Enter|3 C-z Enter|the answers
CASES
}

# Answers from a file or a pipe, redirected by cmd as on Windows: the bill,
# and the key still read on the console. (From a Unix shell, Wine gives the
# console no keyboard at all when standard input is redirected.)
redirected_answers_with_the_console_keyboard() {
  local what command
  while IFS='|' read -r what command; do
    start_command "wine cmd /c \"$command\""
    check_bill_screen "answers $what" "$answers_bill"
    key_ends_the_run x
    stop
  done <<'CASES'
from a file|biaya-warnet.exe < answers.txt
from a pipe|type answers.txt | biaya-warnet.exe
with a long first line from a file|biaya-warnet.exe < long-line.txt
CASES
}

# A first line typed longer than one read of the console: the rest of it
# stays with the computer number, and the name is the next line typed.
# 601 characters; and 4,096, one less than a read of the console holds, so
# that the line's CR LF is cut and its line feed comes alone in the next
# read.
long_first_line_typed() {
  local blanks
  for blanks in 600 4095; do
    start ""
    answer_all "5$(printf "%${blanks}s" '')" Tamu 3
    check_bill_screen "a first line of 5 and $blanks blanks typed" "$answers_bill"
    key_ends_the_run q
    stop
  done
}

# An hours line typed (or pasted) in cmd, longer than one read of the
# console and with a command at its end: the bill for its hours, and
# nothing of the line's rest reaches cmd, which runs only what is typed at
# it after the run. Blanks of 600 (one read of the line) and 5000 (more
# than one read: the rest is read to the line's end after the bill), and
# 5000 from a console input that an earlier program left without line
# input (1f0), which the run switches on before the first question.
cmd_prompt_shown() { screen | grep -q '^[A-Z]:.*>$'; }
long_hours_line_typed_in_cmd() {
  local what blanks command
  while IFS='|' read -r what blanks command; do
    rm -f "$work/leaked.txt" "$work/typed.txt"
    start_command "wine cmd"
    # Typed only at cmd's prompt: an Enter typed before the console reads
    # keys reaches cmd as a line feed of the line.
    wait_until cmd_prompt_shown || fail "cmd showed no prompt"
    tmux_ send-keys -t bill -l "$command" && tmux_ send-keys -t bill Enter
    answer computer_prompt 5 && answer user_prompt Tamu &&
      answer hours_prompt "3$(printf "%${blanks}s" '')echo pasted> leaked.txt"
    if ! shows_bill_screen "$answers_bill"; then
      fail "$what, then a command, at the hours: not the bill for 3 hours"
    elif ! still_waiting; then
      fail "$what, then a command, at the hours: the run ended before a key"
    else
      tmux_ send-keys -t bill q
      if wait_until cmd_prompt_shown; then
        tmux_ send-keys -t bill -l 'echo typed> typed.txt' && tmux_ send-keys -t bill Enter
      fi
      if ! wait_until test -s "$work/typed.txt"; then
        fail "$what, then a command, at the hours: cmd ran nothing after the run"
      elif [ -e "$work/leaked.txt" ]; then
        fail "$what, then a command, at the hours: cmd ran the rest of the hours line"
      else
        pass
      fi
    fi
    stop
  done <<'CASES'
600 blanks|600|biaya-warnet.exe
5000 blanks|5000|biaya-warnet.exe
5000 blanks from input mode 1f0|5000|console_probe.exe set-mode 1f0 & biaya-warnet.exe
CASES
}

# Started in white on blue (color 1F), the console is cleared to blanks in
# those colours: every cell of the screen shows them and no other.
colours_it_started_in() {
  start_command "wine cmd /c \"color 1F & biaya-warnet.exe < answers.txt\""
  check_bill_screen colours "$answers_bill"
  tmux_ capture-pane -p -e -N -t bill > "$work/cells"
  local colours lines
  colours=$(grep -o $'\e\[[0-9;]*m' "$work/cells" | sort -u | tr -d '\033' | tr '\n' ' ')
  lines=$(awk 'length($0) >= 80' "$work/cells" | wc -l)
  if [ "$colours" = "[44m [97m " ] && [ "$lines" -ge 24 ]; then
    pass
  else
    fail "colours: the screen's cells are not all white on blue: '$colours', $lines full lines"
  fi
  key_ends_the_run q
  stop
}

# PROBE's checks from inside the console, each one run to its end.
probe_checks() {
  local check
  for check in key-wait clear; do
    start_command "wine console_probe.exe $check > probe.txt"
    if ! wait_until ended; then
      fail "console_probe $check did not end"
    elif ! status_is 0; then
      fail "console_probe $check: $(cat "$work/probe.txt")"
    else
      pass
    fi
    stop
  done
}

# Ctrl+C in the key wait: Wine raises it as a control event rather than a
# key, whose default handling ends the run; the bill stays on the screen
# and the console's input mode is the one before. PROBE runs the .exe and
# reads the mode on the same console.
ctrl_c_in_the_key_wait() {
  rm -f "$work/report.txt"
  start_command "wine console_probe.exe run report.txt biaya-warnet.exe"
  answer_all 5 Tamu 3
  if ! shows_bill_screen "$answers_bill"; then
    fail "Ctrl+C in the wait: no bill before it"
  fi
  still_waiting || fail "Ctrl+C in the wait: the run ended before it"
  tmux_ send-keys -t bill C-c
  local before after rest
  if ! wait_until ended; then
    fail "Ctrl+C in the key wait did not end the run"
  elif ! read -r before after rest < "$work/report.txt"; then
    fail "Ctrl+C in the key wait: no report from the probe"
  elif [ "$before" != "$after" ]; then
    fail "Ctrl+C in the key wait left the console input mode $after, not $before"
  elif ! tmux_ capture-pane -p -S - -t bill | grep -x -A 2 -F "$(bill_screen "$answers_bill" |
    head -n 1)" | cmp -s - <(bill_screen "$answers_bill" | head -n 3); then
    # (tmux's own line about the ended pane may have scrolled it up by one.)
    fail "Ctrl+C in the key wait: the bill is gone"
    screen
  else
    pass
  fi
  stop
}

# The bill after a scrollback (see tests/README.md for what Wine shows of it).
bill_alone_on_a_screen_with_history "wine biaya-warnet.exe" q
second_enter_after_the_hours
console_left_in_broken_modes
bill_to_a_file
end_of_input_at_the_console
redirected_answers_with_the_console_keyboard
long_first_line_typed
long_hours_line_typed_in_cmd
colours_it_started_in
probe_checks
ctrl_c_at_a_question
ctrl_c_in_the_key_wait
finish

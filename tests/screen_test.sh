#!/usr/bin/env bash
# screen_test.sh README COMMAND...: the operator's screen, as a real
# terminal (tmux at 80x24) shows it, every row of it: the banner and the
# first question, then, once the scrollback was filled and the questions
# answered, the bill alone at the top of the cleared screen, the cursor at
# the start of the sixth line and the scrollback erased, until a key (a
# letter, or Up) ends the run with the terminal's mode as it was. The
# screens are written out as the operator sees them; the amounts are the
# bill table's first row. README's two pictures of the screen are what it
# shows: the questions with the first row's answers typed, and the bill.
# COMMAND is the program, or the emulator and the program.
set -u
readme=$1
shift
# Each word quoted for the shell that tmux runs.
program=$(printf '%q ' "$@")
# shellcheck source=support/checks.sh
. "$(dirname "$0")/support/checks.sh"
# shellcheck source=support/texts.sh
. "$(dirname "$0")/support/texts.sh"
# shellcheck source=support/tmux.sh
. "$(dirname "$0")/support/tmux.sh"
skip_without "apt-get install tmux" tmux

# blank_rows N: N empty rows of the screen.
blank_rows() { for _ in $(seq "$1"); do echo; done; }

{
  cat << 'SCREEN'
                ===============================
                PROGRAM MENGHITUNG BIAYA WARNET
                ===============================

Nama Urut Komputer:
SCREEN
  blank_rows 19
} > "$work/first-screen"

typed_sample_bill
{
  cat << SCREEN
1 Jam Pertama             Rp.${sample_amounts[0]}
Jam Berikutnya            Rp.${sample_amounts[1]}
Total yang harus dibayar: Rp.${sample_amounts[2]}
SCREEN
  blank_rows 21
} > "$work/bill-screen"

# readme_picture N: the Nth picture under README's "The screen".
readme_picture() {
  awk -v n="$1" '/^## The screen/ { in_section = 1 } /^## / && !/The screen/ { in_section = 0 }
    in_section && /^```/ { fence++; next } in_section && fence == 2 * n - 1' "$readme"
}

# The questions answered with the first row's answers, the last one
# typed but not yet entered, as README pictures them.
{
  readme_picture 1
  blank_rows 17
} > "$work/questions-screen"
start_command "$program"
answer computer_prompt "${sample_typed[0]}" && answer user_prompt "${sample_typed[1]}" &&
  answer_keys hours_prompt -l "${sample_typed[2]}"
if wait_until screen_is "$work/questions-screen"; then
  pass
else
  same_bytes "$work/questions-screen" "$work/screen"
  fail "the questions answered are not README's picture of them"
fi
stop
head -n 3 "$work/bill-screen" | same_bytes <(readme_picture 2) - && pass ||
  fail "README's picture of the bill is not the bill"

for key in q Up; do
  start_command "$program"
  if wait_until cursor_at 35,4 && wait_until screen_is "$work/first-screen"; then
    pass
  else
    screen > "$work/screen"
    same_bytes "$work/first-screen" "$work/screen"
    fail "the banner and the first question, the cursor after it at 35,4 (it is at $(pane '#{cursor_x},#{cursor_y}'))"
  fi
  stop
  bill_alone_on_a_screen_with_history "$program" "$key" "$work/bill-screen"
done
finish

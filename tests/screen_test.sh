#!/usr/bin/env bash
# screen_test.sh PROGRAM: the operator's screen, as a real terminal (tmux at
# 80x24) shows it, every row of it: the banner and the first question, then,
# once the scrollback was filled and the questions answered, the bill alone
# at the top of the cleared screen, the cursor at the start of the sixth
# line and the scrollback erased, until a key (a letter, or Up) ends the
# run with the terminal's mode as it was. The screens are written out as
# the operator sees them; the amounts are the bill table's first row.
set -u
program=$(realpath "$1")
. "$(dirname "$0")/support/checks.sh"
. "$(dirname "$0")/support/texts.sh"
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

for key in q Up; do
  start_command "'$program'"
  if wait_until cursor_at 35,4 && wait_until screen_is "$work/first-screen"; then
    pass
  else
    screen > "$work/screen"
    same_bytes "$work/first-screen" "$work/screen"
    fail "the banner and the first question, the cursor after it at 35,4 (it is at $(pane '#{cursor_x},#{cursor_y}'))"
  fi
  stop
  bill_alone_on_a_screen_with_history "'$program'" "$key" "$work/bill-screen"
done
finish

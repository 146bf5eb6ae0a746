# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # what it sets is for the tests that source it; the tables are set through read_table's name reference
# The program's texts (run_text.txt) and the bill table (bill_cases.txt)
# for the shell tests, read once by support/texts.pl when this is sourced,
# with the texts each row's run is held against, and the views of them the
# tests compare with. Sourced, not run; needs perl.

texts_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# read_table ARRAY ARGUMENTS...: the fields support/texts.pl gives for
# ARGUMENTS (tables named as in tests/) into ARRAY, or the test stops.
read_table() {
  local -n into=$1
  shift
  mapfile -d '' -t into < <(cd "$texts_tests" && perl support/texts.pl "$@")
  wait $! || { echo "cannot read the tables: $*"; exit 1; }
}

# The program's texts by name: ${text[hours_prompt]}.
declare -A text
load_texts() {
  local i named
  read_table named 2 run_text.txt
  for ((i = 0; i < ${#named[@]}; i += 2)); do
    text[${named[i]}]=${named[i + 1]}
  done
}
load_texts

# The bill table's rows, seven fields a row: what, the answers, the three
# amounts, then the bill (its three lines and the two empty lines after
# it) and everything standard output holds after the run when it is no
# terminal.
read_table bill_runs runs run_text.txt bill_cases.txt

# Every line break as Windows writes it, CR LF.
with_crlf() { perl -pe 's/\n/\r\n/'; }

# What a terminal's cells show of the text on standard input: tabs to the
# stops every eight columns, no blanks at the line ends.
as_cells() { expand | sed 's/ *$//'; }

# on_screen NAME: the named text as its line of the screen shows it.
on_screen() { printf '%s' "${text[$1]}" | as_cells; }

# for_each_bill_case COMMAND: COMMAND WHAT ANSWERS FIRST FURTHER TOTAL BILL
# OUTPUT for each row of the bill table.
for_each_bill_case() {
  local row
  for ((row = 0; row < ${#bill_runs[@]}; row += 7)); do
    "$1" "${bill_runs[@]:row:7}"
  done
}

# bill_row WHAT: the bill table's row named WHAT, its answers in
# `row_answers`, its three amounts in `row_bill`, its bill in
# `row_bill_text` and its run's output in `row_output`, or the test stops.
bill_row() {
  local row
  for ((row = 0; row < ${#bill_runs[@]}; row += 7)); do
    if [ "${bill_runs[row]}" = "$1" ]; then
      row_answers=${bill_runs[row + 1]}
      row_bill=("${bill_runs[@]:row+2:3}")
      row_bill_text=${bill_runs[row + 5]}
      row_output=${bill_runs[row + 6]}
      return
    fi
  done
  echo "no row '$1' in bill_cases.txt"
  exit 1
}

# sample_bill: the first row of the bill table, for the tests that need one
# ordinary run: its answers in `sample_answers`, in `sample_total_line` the
# total line they must bill, and in `sample_output` the whole output of its
# run when that is no terminal.
sample_bill() {
  sample_answers=${bill_runs[1]}
  sample_total_line=${text[total_label]}${bill_runs[4]}
  sample_output=${bill_runs[6]}
}

# The program's texts (run_text.txt) and the bill table (bill_cases.txt)
# for the shell tests, read by support/texts.pl, and the views of them the
# tests compare with. Sourced, not run; needs perl.

texts_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# read_table FIELDS TABLE: the table's fields into the array `fields`, or
# the test stops.
read_table() {
  mapfile -d '' -t fields < <(perl "$texts_tests/support/texts.pl" "$1" "$texts_tests/$2")
  wait $! || { echo "cannot read $2"; exit 1; }
}

# The program's texts by name: ${text[hours_prompt]}.
declare -A text
load_texts() {
  local i
  read_table 2 run_text.txt
  for ((i = 0; i < ${#fields[@]}; i += 2)); do
    text[${fields[i]}]=${fields[i + 1]}
  done
}
load_texts

# bill_lines FIRST FURTHER TOTAL: the bill's three lines and the two empty
# lines after it.
bill_lines() {
  printf '%s%s\n' "${text[first_hour_label]}" "$1" "${text[further_hours_label]}" "$2" \
    "${text[total_label]}" "$3"
  printf '%s' "${text[after_the_bill]}"
}

# piped_output FIRST FURTHER TOTAL: everything standard output holds after a
# run that is not on a terminal: the banner, the three prompts run together
# (nothing typed is echoed to it), then the bill.
piped_output() {
  printf '%s' "${text[banner]}" "${text[computer_prompt]}" "${text[user_prompt]}" \
    "${text[hours_prompt]}"
  bill_lines "$@"
}

# Every line break as Windows writes it, CR LF.
with_crlf() { perl -pe 's/\n/\r\n/'; }

# What a terminal's cells show of the text on standard input: tabs to the
# stops every eight columns, no blanks at the line ends.
as_cells() { expand | sed 's/ *$//'; }

# on_screen NAME: the named text as its line of the screen shows it.
on_screen() { printf '%s' "${text[$1]}" | as_cells; }

# for_each_bill_case COMMAND: COMMAND WHAT ANSWERS FIRST FURTHER TOTAL for
# each row of the bill table.
for_each_bill_case() {
  read_table 5 bill_cases.txt
  local row
  for ((row = 0; row < ${#fields[@]}; row += 5)); do
    "$1" "${fields[@]:row:5}"
  done
}

# bill_row WHAT: the bill table's row named WHAT, its answers in
# `row_answers` and its three amounts in `row_bill`, or the test stops.
bill_row() {
  read_table 5 bill_cases.txt
  local row
  for ((row = 0; row < ${#fields[@]}; row += 5)); do
    if [ "${fields[row]}" = "$1" ]; then
      row_answers=${fields[row + 1]}
      row_bill=("${fields[@]:row+2:3}")
      return
    fi
  done
  echo "no row '$1' in bill_cases.txt"
  exit 1
}

# sample_bill: the first row of the bill table, for the tests that need one
# ordinary run: its answers in `sample_answers`, and in `sample_total_line`
# the total line they must bill.
sample_bill() {
  read_table 5 bill_cases.txt
  sample_answers=${fields[1]}
  sample_total_line=${text[total_label]}${fields[4]}
}

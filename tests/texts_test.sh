#!/usr/bin/env bash
# texts_test.sh: support/texts.pl, the one reader of the tests' tables,
# gives each escape its byte and refuses what it cannot read, so that no
# test runs on a table read otherwise than it is written.
set -u
# shellcheck source=support/checks.sh
. "$(dirname "$0")/support/checks.sh"
reader=$(dirname "$0")/support/texts.pl

# reads FIELDS ROW EXPECTED: ROW, as one line of a table, gives the fields
# EXPECTED (printf's notation, each field ended by \0).
reads() {
  printf '# a comment\n\n%s\n' "$2" > "$work/table"
  # shellcheck disable=SC2059 # the expected bytes are written as printf escapes
  printf "$3" > "$work/expected"
  if perl "$reader" "$1" "$work/table" > "$work/got" && same_bytes "$work/expected" "$work/got"; then
    pass
  else
    fail "the row '$2'"
  fi
}

# refuses FIELDS ROW: ROW is not read, and the reader says where.
refuses() {
  printf '%s\n' "$2" > "$work/table"
  if perl "$reader" "$1" "$work/table" > "$work/got" 2> "$work/error"; then
    fail "the row '$2' was read"
  elif ! grep -q "table:1" "$work/error"; then
    fail "the row '$2': no line number in '$(cat "$work/error")'"
  else
    pass
  fi
}

reads 2 'a\nb\rc\td\\e|f' 'a\nb\rc\td\\e\0f\0'
reads 2 '{3*x}{2*\n}{2* }|' 'xxx\n\n  \0\0'
reads 1 'blanks at the end   |' 'blanks at the end   \0'
reads 2 '{ not a count}|{x*2}' '{ not a count}\0{x*2}\0'
reads 3 '||' '\0\0\0'
reads 2 '\xEF\xbb|{2*\x41}' '\xef\xbb\0AA\0'
refuses 2 'a bell\a|x'
refuses 2 'a\|bar'
# shellcheck disable=SC1003 # the row's text is meant to end in a backslash
refuses 2 'ends in a backslash|x\'
refuses 2 '{3*\a}|x'
refuses 2 'one hexadecimal digit\x4|x'
refuses 2 'one field'
refuses 2 'three|fields|here'
# The texts a run is held against, from a small table of texts and one
# bill row; and a table of texts without one of them is refused.
texts='banner|B\n|
computer_prompt|C |
user_prompt|U |
hours_prompt|H |
first_hour_label|1:|
further_hours_label|2:|
total_label|T:|
after_the_bill|\n\n|'
printf '%s\n' "$texts" > "$work/texts"
printf 'a row|5\\n|3500|0|3500\n' > "$work/bills"
printf 'a row\0005\n\0003500\0000\0003500\0001:3500\n2:0\nT:3500\n\n\n\0B\nC U H 1:3500\n2:0\nT:3500\n\n\n\000' > "$work/expected"
if perl "$reader" runs "$work/texts" "$work/bills" > "$work/got" && same_bytes "$work/expected" "$work/got"; then
  pass
else
  fail "the texts of a run"
fi
printf '%s\n' "$texts" | grep -v '^total_label' > "$work/texts"
perl "$reader" runs "$work/texts" "$work/bills" > /dev/null 2>&1 && fail "texts without a total label were read" || pass
printf '# only a comment\n' > "$work/table"
perl "$reader" 2 "$work/table" > /dev/null 2>&1 && fail "a table without rows was read" || pass
finish

#!/usr/bin/env bash
# texts_test.sh: support/texts.pl, the one reader of the tests' tables,
# gives each escape its byte and refuses what it cannot read, so that no
# test runs on a table read otherwise than it is written.
set -u
. "$(dirname "$0")/support/checks.sh"
reader=$(dirname "$0")/support/texts.pl

# reads FIELDS ROW EXPECTED: ROW, as one line of a table, gives the fields
# EXPECTED (printf's notation, each field ended by \0).
reads() {
  printf '# a comment\n\n%s\n' "$2" > "$work/table"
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
refuses 2 'ends in a backslash|x\'
refuses 2 '{3*\a}|x'
refuses 2 'one hexadecimal digit\x4|x'
refuses 2 'one field'
refuses 2 'three|fields|here'
printf '# only a comment\n' > "$work/table"
perl "$reader" 2 "$work/table" > /dev/null 2>&1 && fail "a table without rows was read" || pass
finish

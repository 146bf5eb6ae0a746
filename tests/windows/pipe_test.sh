#!/usr/bin/env bash
# pipe_test.sh EXE: biaya-warnet.exe under Wine as a script runs it,
# answers from a pipe or a file and the bill to a file, compared byte for
# byte, for every row of the bill table (bill_cases.txt) that the Linux
# program's tests run too. Each run has no controlling terminal, so there is no console to clear
# or to wait on and every run must end by itself.
set -u
exe=$1
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
# shellcheck source=../support/wine.sh
. "$(dirname "$0")/../support/wine.sh"
skip_without "apt-get install wine" wine setsid timeout

run() { setsid timeout 60 wine "$exe"; }

# check WHAT ANSWERS FIRST FURTHER TOTAL BILL OUTPUT: one row of the bill
# table.
check() {
  local what=$1
  printf '%s' "$2" > "$work/in"
  printf '%s' "$7" | with_crlf > "$work/expected"
  # shellcheck disable=SC2002 # a pipe is what is tried
  cat "$work/in" | run > "$work/out" 2> "$work/err"
  verify "$what, piped" "${PIPESTATUS[1]}"
  run < "$work/in" > "$work/out" 2> "$work/err"
  verify "$what, from a file" "$?"
}

# verify WHAT STATUS [RUN]: a run's status, and its standard output and
# error (out, err: out.RUN and err.RUN when RUN is given), the bill expected
# (expected, or expected.RUN).
verify() {
  local out=$work/out${3:+.$3} err=$work/err${3:+.$3} expected=$work/expected${3:+.$3}
  if [ "$2" -ne 0 ]; then
    fail "$1: exit status $2; standard error: $(head -c 300 "$err");" \
      "standard output: $(what_it_wrote "$out")"
  elif [ -s "$err" ]; then
    fail "$1: wrote to standard error: $(head -c 200 "$err")"
  elif ! same_bytes "$expected" "$out"; then
    fail "$1: standard output differs"
  else
    pass
  fi
}

for_each_bill_case check

# Each run ends with the line of its last answer: a second run of the same
# file bills the next customer, and what reads the file next starts at the
# line after the answers.
bill_row "four hours"
second_output=$row_output
bill_row "a long hours line, then a second customer"
printf '%s' "$row_answers" > "$work/in"
printf '%s' "$row_output" | with_crlf > "$work/expected.first"
printf '%s' "$second_output" | with_crlf > "$work/expected.next"
# One file open for both runs; each run judged by its own status and its
# own output, so that a failure says which run it was.
{
  run > "$work/out.first" 2> "$work/err.first"
  first=$?
  run > "$work/out.next" 2> "$work/err.next"
} < "$work/in"
next=$?
verify "the first of two runs of one file" "$first" first
verify "the second of two runs of one file" "$next" next
printf '5\nTamu\n3 %0600d\nNEXT\n' 0 > "$work/in"
left=$({ run > "$work/out" 2> "$work/err"; echo $? > "$work/status"; cat; } < "$work/in")
if [ "$(cat "$work/status")" -ne 0 ]; then
  fail "a 600-byte hours line: exit status $(cat "$work/status"); standard output: $(what_it_wrote "$work/out")"
elif [ "$left" = NEXT ]; then
  pass
else
  fail "after a 600-byte hours line the file was left at: ${left:0:40}"
fi

# Output that cannot be written is dropped; the run still ends with 0.
printf '5\nTamu\n3\n' > "$work/in"
run < "$work/in" >&- 2> "$work/err" && pass || fail "closed standard output"
run < "$work/in" > /dev/full 2> "$work/err" && pass || fail "full disk"
run < "$work/in" 2> "$work/err" | true
[ "${PIPESTATUS[0]}" -eq 0 ] && pass || fail "pipe whose reader has gone"

finish

#!/usr/bin/env bash
# pipe_test.sh EXE PROBE: biaya-warnet.exe under Wine as a script runs it,
# answers from a pipe or a file and the bill to a file, compared byte for
# byte, for every row of the bill table (bill_cases.txt) that the Linux
# program's tests run too; and the answers from, and the bill to, pipes
# that PROBE (pipe_probe.exe) makes: non-blocking ones written or read
# slower than the program reads or writes, and one that refuses the first
# write. Each run has no
# controlling terminal, so there is no console to clear or to wait on and
# every run must end by itself.
set -u
exe=$1
probe=$2
. "$(dirname "$0")/../support/checks.sh"
. "$(dirname "$0")/../support/texts.sh"
. "$(dirname "$0")/../support/wine.sh"
skip_without "apt-get install wine" wine setsid timeout

run() { setsid timeout 60 wine "$exe" "$@"; }

# check WHAT ANSWERS FIRST FURTHER TOTAL: one row of the bill table.
check() {
  local what=$1
  printf '%s' "$2" > "$work/in"
  piped_output "$3" "$4" "$5" | with_crlf > "$work/expected"
  cat "$work/in" | wine_run "$work/out" "$work/err" run
  verify "$what, piped" "${PIPESTATUS[1]}"
  wine_run "$work/out" "$work/err" run < "$work/in"
  verify "$what, from a file" "$?"
}

verify() {
  if [ "$2" -ne 0 ]; then
    fail "$1: exit status $2; standard error: $(head -c 300 "$work/err");" \
      "standard output: $(what_it_wrote "$work/out")"
  elif [ -s "$work/err" ]; then
    fail "$1: wrote to standard error: $(head -c 200 "$work/err")"
  elif ! same_bytes "$work/expected" "$work/out"; then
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
second_bill=("${row_bill[@]}")
bill_row "a long hours line, then a second customer"
printf '%s' "$row_answers" > "$work/in"
{ piped_output "${row_bill[@]}"; piped_output "${second_bill[@]}"; } | with_crlf > "$work/expected"
# One file open for both runs; each run's output in a file of its own, so
# that wine_run can tell for each whether Wine started the program.
{
  wine_run "$work/out" "$work/err" run
  first=$?
  wine_run "$work/out.next" "$work/err.next" run
} < "$work/in"
next=$?
cat "$work/out.next" >> "$work/out"
cat "$work/err.next" >> "$work/err"
verify "two runs of one file" "$((first != 0 ? first : next))"
printf '5\nTamu\n3 %0600d\nNEXT\n' 0 > "$work/in"
left=$({ wine_run "$work/out" "$work/err" run; cat; } < "$work/in")
[ "$left" = NEXT ] && pass || fail "after a 600-byte hours line the file was left at: ${left:0:40}"

# No standard input handle at all: the bill for no answers, as from an
# empty file.
no_input() { setsid timeout 60 wine "$probe" no-input "$exe"; }
bill_row "no answers at all"
piped_output "${row_bill[@]}" | with_crlf > "$work/expected"
wine_run "$work/out" "$work/err" no_input < /dev/null
verify "no standard input handle" "$?"

# Output that cannot be written is dropped; the run still ends with 0.
printf '5\nTamu\n3\n' > "$work/in"
wine_run - "$work/err" run < "$work/in" >&-
[ $? -eq 0 ] && pass || fail "closed standard output"
wine_run /dev/full "$work/err" run < "$work/in"
[ $? -eq 0 ] && pass || fail "full disk"
wine_run - "$work/err" run < "$work/in" | true
[ "${PIPESTATUS[0]}" -eq 0 ] && pass || fail "pipe whose reader has gone"

# A non-blocking pipe (PIPE_NOWAIT) as standard output, holding 16, 40 or
# 100 bytes and read 8 bytes every 20 ms: every line of the bill is longer
# than the smallest, the whole bill longer than the largest, so that writes
# take part of what they are offered, or nothing, and must be given the
# rest. The bill arrives whole, the run ends with 0. A reader that goes
# after 40 bytes refuses the rest: the run still ends, with 0.
slow_reader() { setsid timeout 60 wine "$probe" slow-reader "$@" "$exe"; }
bill_row "four hours"
printf '%s' "$row_answers" > "$work/in"
piped_output "${row_bill[@]}" | with_crlf > "$work/expected"
for buffer in 16 40 100; do
  wine_run "$work/out" "$work/err" slow_reader "$buffer" 20 0 < "$work/in"
  verify "a non-blocking pipe of $buffer bytes, read slowly" "$?"
done
wine_run "$work/out" "$work/err" slow_reader 16 20 40 < "$work/in"
status=$?
if [ "$status" -ne 0 ]; then
  fail "a non-blocking pipe whose reader goes: exit status $status"
elif ! same_bytes <(head -c 40 "$work/expected") "$work/out"; then
  fail "a non-blocking pipe whose reader goes: read $(what_it_wrote "$work/out")"
else
  pass
fi

# Answers on a non-blocking pipe, a byte every 20 ms: each read that finds
# it empty is waited on, and the bill is that of the answers.
slow_writer() { setsid timeout 60 wine "$probe" slow-writer 20 "$exe"; }
wine_run "$work/out" "$work/err" slow_writer < "$work/in"
verify "answers on a non-blocking pipe, written slowly" "$?"

# A pipe whose reader connects late refuses the first prompt: the rest of
# the output is dropped too, none of it delivered with that piece missing,
# and the run ends with 0.
late_reader() { setsid timeout 60 wine "$probe" late-reader "$exe"; }
wine_run "$work/out" "$work/err" late_reader < "$work/in"
status=$?
if [ "$status" -ne 0 ]; then
  fail "a pipe that refused the first write: exit status $status; $(head -c 200 "$work/err")"
elif [ -s "$work/out" ]; then
  fail "a pipe that refused the first write was given: $(what_it_wrote "$work/out")"
else
  pass
fi

finish

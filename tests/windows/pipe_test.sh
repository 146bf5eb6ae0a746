#!/usr/bin/env bash
# pipe_test.sh EXE PROBE: biaya-warnet.exe under Wine as a script runs it,
# answers from a pipe or a file and the bill to a file, compared byte for
# byte, for every row of the bill table (bill_cases.txt) that the Linux
# program's tests run too; and the answers from, and the bill to, pipes
# that PROBE (pipe_probe.exe) makes: non-blocking ones written or read
# slower than the program reads or writes, where its waiting must not keep
# a processor busy, or closed before the answers are all written; and one
# that refuses the first write. Each run has no controlling terminal, so
# there is no console to clear or to wait on and every run must end by
# itself.
set -u
exe=$1
probe=$2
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
# What the file holds after the answers, given back: a line after a
# 600-byte hours line, and a single byte, the least there is to give back.
while IFS='|' read -r what hours rest; do
  printf '5\nTamu\n%s\n%s' "$hours" "$rest" > "$work/in"
  left=$({ run > "$work/out" 2> "$work/err"; echo $? > "$work/status"; cat; } < "$work/in")
  if [ "$(cat "$work/status")" -ne 0 ]; then
    fail "$what: exit status $(cat "$work/status"); standard output: $(what_it_wrote "$work/out")"
  elif [ "$left" = "$rest" ]; then
    pass
  else
    fail "$what: the file was left at '${left:0:40}', not at '$rest'"
  fi
done <<CASES
a line after a 600-byte hours line|3 $(printf '%0600d' 0)|NEXT
one byte after the hours line|3|X
CASES

# No standard input handle at all: the bill for no answers, as from an
# empty file.
no_input() { setsid timeout 60 wine "$probe" no-input "$exe"; }
bill_row "no answers at all"
printf '%s' "$row_output" | with_crlf > "$work/expected"
no_input < /dev/null > "$work/out" 2> "$work/err"
verify "no standard input handle" "$?"

# Output that cannot be written is dropped; the run still ends with 0.
printf '5\nTamu\n3\n' > "$work/in"
run < "$work/in" >&- 2> "$work/err" && pass || fail "closed standard output"
run < "$work/in" > /dev/full 2> "$work/err" && pass || fail "full disk"
run < "$work/in" 2> "$work/err" | true
[ "${PIPESTATUS[0]}" -eq 0 ] && pass || fail "pipe whose reader has gone"

# The copy of the .exe that the runs on non-blocking pipes start: its Wine
# process is the one whose command line begins with this copy's path, as
# the probe starts it, or that path in its Windows form.
paced_exe=$work/biaya-warnet.exe
cp "$exe" "$paced_exe"

# follow_the_program: follows the Wine process of `paced_exe` in /proc
# from when it shows (within 10 s) until it has ended (within 60 s); sets
# `seen_ms` to how long it was seen running and `cpu_ms` to the processor
# time, user and system, that it used in that time. (Wine's
# GetProcessTimes cannot tell: it gave another process 0 to 20 ms
# whatever it did.)
follow_the_program() {
  seen_ms=0 cpu_ms=0 followed_ticks=
  wait_within 10 program_shows || return
  wait_within 60 program_ended
  [ -n "$followed_ticks" ] || return
  seen_ms=$(((followed_last - followed_first) / 1000))
  cpu_ms=$(((followed_ticks - followed_first_ticks) * 1000 / $(getconf CLK_TCK)))
}
program_shows() { followed_pid=$(pgrep -n -f "^[^ ]*${work##*/}[/\\]biaya-warnet\.exe"); }
# Whether the followed process has ended (gone, or a zombie); while it
# runs, the ticks it has used so far and when they were read, and the
# first of each.
program_ended() {
  local line fields
  { read -r line < "/proc/$followed_pid/stat"; } 2> /dev/null || return 0
  # The fields after the name in its parentheses: the state first, the
  # user and system ticks 12th and 13th.
  read -r -a fields <<< "${line##*) }"
  [ "${fields[0]}" = Z ] && return 0
  followed_ticks=$((fields[11] + fields[12]))
  followed_last=$(now_us)
  if [ -z "${followed_first_ticks:-}" ]; then
    followed_first_ticks=$followed_ticks followed_first=$followed_last
  fi
  return 1
}

# paced_run WHAT RUN...: RUN (slow_reader or slow_writer and its
# arguments) with the answers in `in`, judged by verify; and by the
# processor time of the program, which, waiting on a pipe that is full or
# empty, pauses between its tries: under a tenth of the time it was seen
# running. A loop without the pause was seen to use a third to a half of
# it (the rest is counted to Wine's server). A machine under load makes the
# share only smaller. Seen for less than 300 ms, a run proves nothing and
# is tried again, three times at most.
paced_run() {
  local what=$1 status
  shift
  for _ in 1 2 3; do
    unset followed_first_ticks
    "$@" < "$work/in" > "$work/out" 2> "$work/err" &
    follow_the_program
    wait $!
    status=$?
    ((seen_ms >= 300)) && break
    echo "note: $what: the program was seen running for $seen_ms ms only; once more"
  done
  verify "$what" "$status"
  if ((seen_ms < 300)); then
    fail "$what: the program was never seen running for 300 ms"
  elif ((cpu_ms * 10 >= seen_ms)); then
    fail "$what: the program kept a processor busy, $cpu_ms ms in $seen_ms ms"
  else
    pass
  fi
}

# A non-blocking pipe (PIPE_NOWAIT) as standard output, holding 16, 40 or
# 100 bytes and read 8 bytes every 20 ms: every line of the bill is longer
# than the smallest, the whole bill longer than the largest, so that writes
# take part of what they are offered, or nothing, and must be given the
# rest. The bill arrives whole, the run ends with 0. A reader that goes
# after 40 bytes refuses the rest: the run still ends, with 0.
slow_reader() { setsid timeout 60 wine "$probe" slow-reader "$@" "$paced_exe"; }
bill_row "four hours"
printf '%s' "$row_answers" > "$work/in"
printf '%s' "$row_output" | with_crlf > "$work/expected"
paced_run "a non-blocking pipe of 16 bytes, read slowly" slow_reader 16 20 0
for buffer in 40 100; do
  slow_reader "$buffer" 20 0 < "$work/in" > "$work/out" 2> "$work/err"
  verify "a non-blocking pipe of $buffer bytes, read slowly" "$?"
done
slow_reader 16 20 40 < "$work/in" > "$work/out" 2> "$work/err"
status=$?
if [ "$status" -ne 0 ]; then
  fail "a non-blocking pipe whose reader goes: exit status $status"
elif ! same_bytes <(head -c 40 "$work/expected") "$work/out"; then
  fail "a non-blocking pipe whose reader goes: read $(what_it_wrote "$work/out")"
else
  pass
fi

# Answers on a non-blocking pipe, a byte every 100 ms: each read that
# finds it empty is waited on, and the bill is that of the answers.
slow_writer() { setsid timeout 60 wine "$probe" slow-writer 100 "$paced_exe"; }
paced_run "answers on a non-blocking pipe, written slowly" slow_writer

# Answers that stop short, on such a pipe that its writer then closes: the
# pipe's end is the end of the input, billed as a file that ends there is.
for what in "no answers at all" "input ends after the name" "last answer without a line feed"; do
  bill_row "$what"
  printf '%s' "$row_answers" > "$work/in"
  printf '%s' "$row_output" | with_crlf > "$work/expected"
  slow_writer < "$work/in" > "$work/out" 2> "$work/err"
  verify "$what, on a non-blocking pipe that its writer closes" "$?"
done

# A pipe whose reader connects late refuses the first prompt: the rest of
# the output is dropped too, none of it delivered with that piece missing,
# and the run ends with 0.
late_reader() { setsid timeout 60 wine "$probe" late-reader "$exe"; }
late_reader < "$work/in" > "$work/out" 2> "$work/err"
status=$?
if [ "$status" -ne 0 ]; then
  fail "a pipe that refused the first write: exit status $status; $(head -c 200 "$work/err")"
elif [ -s "$work/out" ]; then
  fail "a pipe that refused the first write was given: $(what_it_wrote "$work/out")"
else
  pass
fi

finish

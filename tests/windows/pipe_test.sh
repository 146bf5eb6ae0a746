#!/usr/bin/env bash
# pipe_test.sh EXE: biaya-warnet.exe under Wine as a script runs it,
# answers from a pipe or a file and the bill to a file, compared byte for
# byte, for every row of the bill table (bill_cases.txt) that the Linux
# program's tests run too. Each run has no controlling terminal, so there is no console to clear
# or to wait on and every run must end by itself.
set -u
exe=$1
. "$(dirname "$0")/../support/checks.sh"
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install wine" wine setsid timeout

run() { setsid timeout 60 wine "$exe" "$@"; }

# check WHAT ANSWERS FIRST FURTHER TOTAL: one row of the bill table.
check() {
  local what=$1
  printf '%s' "$2" > "$work/in"
  piped_output "$3" "$4" "$5" | with_crlf > "$work/expected"
  local status
  cat "$work/in" | run > "$work/out" 2> "$work/err"
  status=${PIPESTATUS[1]}
  verify "$what, piped" "$status"
  run < "$work/in" > "$work/out" 2> "$work/err"
  verify "$what, from a file" "$?"
}

verify() {
  if [ "$2" -ne 0 ]; then
    fail "$1: exit status $2"
  elif [ -s "$work/err" ]; then
    fail "$1: wrote to standard error: $(head -c 200 "$work/err")"
  elif ! same_bytes "$work/expected" "$work/out"; then
    fail "$1: standard output differs"
  else
    pass
  fi
}

for_each_bill_case check

# Output that cannot be written is dropped; the run still ends with 0.
printf '5\nTamu\n3\n' > "$work/in"
run < "$work/in" >&- 2> "$work/err"
[ $? -eq 0 ] && pass || fail "closed standard output"
run < "$work/in" > /dev/full 2> "$work/err"
[ $? -eq 0 ] && pass || fail "full disk"
run < "$work/in" 2> "$work/err" | true
[ "${PIPESTATUS[0]}" -eq 0 ] && pass || fail "pipe whose reader has gone"

finish

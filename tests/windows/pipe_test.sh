#!/usr/bin/env bash
# pipe_test.sh EXE: biaya-warnet.exe under Wine as a script runs it, answers
# from a pipe or a file and the bill to a file, compared byte for byte. Each
# run has no controlling terminal, so there is no console to clear or to wait
# on and every run must end by itself.
set -u
exe=$1
. "$(dirname "$0")/common.sh"
skip_without wine setsid timeout

run() { setsid timeout 60 wine "$exe" "$@"; }

# check WHAT ANSWERS FIRST FURTHER TOTAL, where ANSWERS may hold \n and \r.
check() {
  local what=$1
  printf '%b' "$2" > "$work/in"
  expected_output "$3" "$4" "$5" > "$work/expected"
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

long_name=$(head -c 600 /dev/zero | tr '\0' n)
check "one answer a line" '5\nTamu 7\n3\n' 3500 6000 9500
check "hours on the number's line" '5 3\nTamu\n' 3500 6000 9500
check "text after the number fails the hours" '5abc\nTamu\n3\n' 3500 0 3500
check "08 leaves 8 for the hours" '08\nTamu\n' 3500 21000 24500
check "carriage returns" '5\r\nTamu\r\n3\r\n' 3500 6000 9500
check "hexadecimal hours" '1\nA\n0x1F\n' 3500 90000 93500
check "negative hours" '1\nA\n-5\n' 3500 0 3500
check "total beyond 32 bits" '1\nA\n715828\n' 3500 2147481000 2147484500
check "most hours there are" '1\nA\n2147483647\n' 3500 6442450938000 6442450941500
check "name longer than its room" "5\n$long_name\n3\n" 3500 6000 9500
check "no answers at all" '' 3500 0 3500

# Output that cannot be written is dropped; the run still ends with 0.
printf '5\nTamu\n3\n' > "$work/in"
run < "$work/in" >&- 2> "$work/err"
[ $? -eq 0 ] && pass || fail "closed standard output"
run < "$work/in" > /dev/full 2> "$work/err"
[ $? -eq 0 ] && pass || fail "full disk"
run < "$work/in" 2> "$work/err" | true
[ "${PIPESTATUS[0]}" -eq 0 ] && pass || fail "pipe whose reader has gone"

finish

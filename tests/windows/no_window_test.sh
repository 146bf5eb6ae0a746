#!/usr/bin/env bash
# no_window_test.sh EXE LAUNCHER: biaya-warnet.exe started as a launcher
# that hides its window starts it (CREATE_NO_WINDOW, by LAUNCHER,
# no_window_launcher.exe), its answers from a file and its output to a
# file: its console has no window, and nobody can type into it, so the key wait
# ends at once: the run ends with status 0 within the launcher's ten
# seconds, and the file holds the bill, for the bill table's first row.
set -u
exe=$1
launcher=$2
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install wine" wine setsid timeout

cp "$exe" "$work/biaya-warnet.exe"
cp "$launcher" "$work/no_window_launcher.exe"

run_without_window() {
  local what=$1 answers=$2
  printf '%s' "$answers" > "$work/answers.txt"
  (cd "$work" && setsid timeout 60 wine no_window_launcher.exe answers.txt bill.txt \
    biaya-warnet.exe < /dev/null)
  local status=$?
  printf '%s' "$7" | with_crlf > "$work/expected"
  if [ "$status" != 0 ]; then
    fail "$what: exit status $status"
  elif ! same_bytes "$work/expected" "$work/bill.txt"; then
    fail "$what: the output file is not the bill"
  else
    pass
  fi
}

run_without_window "${bill_runs[@]:0:7}"
finish

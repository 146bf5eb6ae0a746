# Shared by the Windows end-to-end tests: what the bill looks like, and a
# count of the checks that passed and failed. Sourced, not run.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

skip_without() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# Everything standard output holds after a run, each line break as CR LF:
# the banner, the three prompts run together, then the bill.
expected_output() {
  printf '\t\t===============================\t\r\n'
  printf '\t\tPROGRAM MENGHITUNG BIAYA WARNET\t\r\n'
  printf '\t\t===============================\t\r\n'
  printf '\r\n'
  printf 'Nama Urut Komputer: \t\t   Nama Pengguna:\t\t\t   Lama Pemakaian Komputer (Per Jam): '
  printf '1 Jam Pertama  \t\t  Rp.%s\r\n' "$1"
  printf 'Jam Berikutnya \t\t  Rp.%s\r\n' "$2"
  printf 'Total yang harus dibayar: Rp.%s\r\n' "$3"
  printf '\r\n\r\n'
}

pass() { passed=$((passed + 1)); }

fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}

# Compares two files byte for byte, showing both when they differ.
same_bytes() {
  if cmp -s "$1" "$2"; then
    return 0
  fi
  echo "--- expected"; od -c "$1" | tail -n 6
  echo "--- got"; od -c "$2" | tail -n 6
  return 1
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Polls until COMMAND succeeds, for at most 30 seconds.
wait_until() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -ge 600 ] && return 1
    sleep 0.05
  done
}

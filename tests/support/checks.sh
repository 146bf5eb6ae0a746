# What the shell tests share: a folder for the run's files, a skip where a
# tool is missing, a count of the checks that passed and failed, a
# byte-for-byte comparison, the one bounded wait of the shell tests and a
# quiet run of a step that must succeed. Sourced, not run.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# skip_without HINT TOOL...: skips the test (exit 77, which CTest counts as
# a skip), saying what to install, where a tool is missing.
skip_without() {
  local hint=$1
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed ($hint)"
      exit 77
    fi
  done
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

# Polls until COMMAND succeeds, for at most 30 seconds.
wait_until() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -ge 600 ] && return 1
    sleep 0.05
  done
}

# run_logged WHAT COMMAND...: runs COMMAND quietly, showing its output only
# when it fails.
run_logged() {
  local what=$1
  shift
  if ! "$@" > "$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: $what"
    exit 1
  fi
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# shellcheck shell=bash
# What the shell tests share: a folder for the run's files, a skip where a
# tool is missing, a count of the checks that passed and failed (pass and
# fail, which every check calls once; finish says the count), a
# byte-for-byte comparison shown row by row, the one bounded wait of the
# shell tests and a quiet run of a step that must succeed. Sourced, not
# run.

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

# same_bytes EXPECTED GOT: whether two files (GOT may be -, standard
# input) hold the same bytes; where they differ, shows both row by row,
# each row that differs twice, expected (-) over got (+), with its number,
# control characters as ^X and each row's end as $.
same_bytes() {
  cat -- "$2" > "$work/same_bytes.got"
  if cmp -s "$1" "$work/same_bytes.got"; then
    return 0
  fi
  echo "--- expected (-) and got (+), row by row:"
  awk 'FILENAME == ARGV[1] { want[FNR] = $0; wanted = FNR }
       FILENAME == ARGV[2] { got[FNR] = $0; gotten = FNR }
       END {
         rows = wanted > gotten ? wanted : gotten
         for (row = 1; row <= rows; row++) {
           if (row <= wanted && row <= gotten && want[row] == got[row]) {
             printf "%3d  %s\n", row, want[row]
           } else {
             printf "%3d- %s\n", row, row <= wanted ? want[row] : "(no row)"
             printf "%3d+ %s\n", row, row <= gotten ? got[row] : "(no row)"
           }
         }
       }' <(cat -vET -- "$1") <(cat -vET -- "$work/same_bytes.got")
  return 1
}

# now_us: the time now, in microseconds (whichever decimal mark the locale
# has), for a test that judges by the time it measured.
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# wait_within SECONDS COMMAND...: the one bounded wait of the shell tests.
# Runs COMMAND every 0.05 seconds until it succeeds, for at most SECONDS
# (a decimal, 0.7) by the clock; fails when a run begun at or past the
# limit fails too. Needs nothing beyond bash, so that tmux.sh can hand it
# to the shell it starts in a session.
wait_within() {
  local whole=${1%.*} fraction=
  [[ $1 == *.* ]] && fraction=${1#*.}
  fraction=${fraction}000000
  # The clock in microseconds, whichever decimal mark the locale has.
  local now=${EPOCHREALTIME/[.,]/}
  local deadline=$((now + 10#${whole:-0} * 1000000 + 10#${fraction:0:6})) past
  shift
  while true; do
    now=${EPOCHREALTIME/[.,]/}
    past=$((now >= deadline))
    "$@" && return 0
    [ "$past" = 1 ] && return 1
    sleep 0.05
  done
}

# wait_until COMMAND...: polls until COMMAND succeeds, for at most 30
# seconds.
wait_until() { wait_within 30 "$@"; }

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

# size_as_the_readme_says README WORDS BYTES: passes when the size README
# gives right after WORDS (an extended regular expression; "WORDS about N
# KB", across its line breaks) is BYTES in KB of 1000 bytes to within a
# twentieth of N: the compilers of Debian 12 and 13 make files some 3%
# apart (30,734 and 29,710 bytes for "about 31 KB"), and a figure the build
# has left a tenth behind fails; fails saying both otherwise.
size_as_the_readme_says() {
  local said
  said=$(tr '\n' ' ' < "$1" | grep -oE "$2 ?about [0-9]+ KB" | head -n 1 | grep -oE '[0-9]+ KB$')
  said=${said% KB}
  if [ -z "$said" ]; then
    fail "the README gives no size after '$2'"
  elif awk -v bytes="$3" -v said="$said" 'BEGIN { exit !(bytes * 20 >= said * 19000 && bytes * 20 <= said * 21000) }'; then
    pass
  else
    fail "$3 bytes, not within a twentieth of the README's about $said KB"
  fi
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

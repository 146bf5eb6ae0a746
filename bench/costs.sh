#!/usr/bin/env bash
# What one run of biaya-warnet costs, beside a plain C program of the same
# dialogue (yardstick.c) and beside `wc -l` on the same bytes. Run by hand;
# it is no test and nothing passes or fails on its figures.
#
#   bench/costs.sh [CMAKE_OPTION]...
#
# Builds the program (Release, with the CMake options given) and the
# yardstick in a temporary folder, then prints one table. The yardstick is
# built with ${CC:-cc} -O2 and the hardening flags the program was built with
# (stack protector, _FORTIFY_SOURCE, PIE, -z relro/now), so that both are
# built alike; set CFLAGS or LDFLAGS to build it with those instead. The table:
# - instructions of a whole piped run, `printf '5\nTamu 7\n3\n' |`, counted
#   by valgrind's callgrind from the first instruction of the dynamic loader
#   on (left out when valgrind is not installed), and the same above a C
#   program that does nothing (nothing.c, built as the yardstick is);
# - peak memory of that run;
# - wall time and peak memory with a 200 MiB name line, from a file and
#   through `cat file |`, against `wc -l` on the same bytes.
# Every run is in a session of its own, with no terminal to clear or to wait
# on, and writes to a file; times and memory are the best of $BENCH_RUNS
# runs (10).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
runs=${BENCH_RUNS:-10}
name_mib=${BENCH_NAME_MIB:-200}
answers=$'5\nTamu 7\n3\n'

work=$(mktemp -d "${TMPDIR:-/tmp}/biaya-warnet-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "costs.sh: $*" >&2
  exit 1
}

build() {
  echo "building in $work ..." >&2
  if ! cmake -S "$source_dir" -B "$work/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF "$@" >"$work/build.log" 2>&1 ||
    ! cmake --build "$work/build" --target biaya-warnet -j 4 >>"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    fail "the program did not build"
  fi
  program=$work/build/biaya-warnet
  if [[ -n "${CFLAGS+set}${LDFLAGS+set}" ]]; then
    yardstick_flags="${CFLAGS:-} ${LDFLAGS:-}"
  else
    yardstick_flags="-O2 $(hardening_flags)"
  fi
  # shellcheck disable=SC2086 # the flags are a list of words
  ${CC:-cc} $yardstick_flags -I "$work/build" -o "$work/yardstick" "$source_dir/bench/yardstick.c" ||
    fail "the yardstick did not build"
  yardstick=$work/yardstick
  # shellcheck disable=SC2086 # the flags are a list of words
  ${CC:-cc} $yardstick_flags -o "$work/nothing" "$source_dir/bench/nothing.c" ||
    fail "nothing.c did not build"
  ${CC:-cc} -O2 -o "$work/measure" "$source_dir/bench/measure.c" || fail "measure.c did not build"
}

# The hardening flags among those the program was compiled and linked with,
# as the Makefiles of its build hold them.
hardening_flags() {
  local made=$work/build/CMakeFiles/biaya-warnet.dir word
  for word in $(sed -n 's/^CXX_\(FLAGS\|DEFINES\) = //p' "$made/flags.make") $(cat "$made/link.txt"); do
    case $word in
      -D_FORTIFY_SOURCE=* | -U_FORTIFY_SOURCE | -fstack-protector* | -fno-stack-protector | \
        -fstack-clash-protection | -fcf-protection* | -f[Pp][Ii][Ee] | -fno-[Pp][Ii][Ee] | \
        -pie | -no-pie | -Wl,-z,*)
        echo "$word"
        ;;
    esac
  done | awk '!seen[$0]++' | paste -sd ' ' -
}

# Runs a command in a session of its own, without a controlling terminal.
detached() { setsid -w "$@"; }

# Both must hold the same dialogue, or the comparison means nothing.
check_same_dialogue() {
  local ours theirs
  printf '%s' "$answers" | detached "$program" >"$work/ours.txt"
  printf '%s' "$answers" | detached "$yardstick" >"$work/theirs.txt"
  cmp -s "$work/ours.txt" "$work/theirs.txt" || fail "the yardstick's output differs from the program's"
}

# Instructions of one piped run of the command.
instructions() {
  printf '%s' "$answers" |
    detached valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" \
      >"$work/output" 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; fail "valgrind $*"; }
  awk '/^summary:/ { print $2 }' "$work/callgrind.out"
}

# The best wall time and the lowest peak memory of $runs runs of the
# command, standard input from `$1` (a file, or "answers", or "pipe:FILE"
# for `cat FILE |`): "SECONDS KIB".
best_of_runs() {
  local input=$1
  shift
  local run seconds kib best_seconds="" best_kib=""
  for ((run = 0; run < runs; run++)); do
    # shellcheck disable=SC2002 # reading through a pipe is the point
    case $input in
      answers) printf '%s' "$answers" | detached "$work/measure" "$work/result" "$@" >"$work/output" ;;
      pipe:*) cat "${input#pipe:}" | detached "$work/measure" "$work/result" "$@" >"$work/output" ;;
      *) detached "$work/measure" "$work/result" "$@" <"$input" >"$work/output" ;;
    esac || fail "$* did not run"
    read -r seconds kib <"$work/result"
    best_seconds=$(awk -v a="$seconds" -v b="${best_seconds:-$seconds}" 'BEGIN { print (a < b ? a : b) }')
    best_kib=$((kib < ${best_kib:-kib} ? kib : ${best_kib:-kib}))
  done
  echo "$best_seconds $best_kib"
}

# A name line of $name_mib MiB between the two numeric answers.
make_long_name_input() {
  long_input=$work/long-name.txt
  {
    printf '5\n'
    head -c $((name_mib * 1024 * 1024)) /dev/zero | tr '\0' 'x'
    printf '\n3\n'
  } >"$long_input"
}

# Whole numbers get thousands separators; anything else is left as it is.
with_commas() { sed -e '/^[0-9]*$/!b' -e ':again' -e 's/\([0-9]\)\([0-9]\{3\}\)\(,\|$\)/\1,\2\3/' -e 't again' <<<"$1"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

row() { printf '| %-66s | %12s | %12s | %5s |\n' "$1" "$(with_commas "$2")" "$(with_commas "$3")" "$4"; }

imported_symbols() { nm -D --undefined-only "$1" | wc -l; }
relocations() { readelf -r "$1" | grep -c '^ *[0-9a-f]\{8,\} '; }

main() {
  build "$@"
  check_same_dialogue
  make_long_name_input

  echo
  echo "biaya-warnet beside a plain C program of the same dialogue (bench/yardstick.c)"
  echo "and beside wc -l; no terminal, times and memory the best of $runs runs."
  echo "biaya-warnet: CMake options ${*:-(none)}"
  echo "yardstick: ${CC:-cc} $yardstick_flags"
  echo
  row "figure" "biaya-warnet" "yardstick" "ratio"
  echo "|$(printf -- '-%.0s' {1..68})|$(printf -- '-%.0s' {1..13}):|$(printf -- '-%.0s' {1..13}):|$(printf -- '-%.0s' {1..6}):|"

  if command -v valgrind >/dev/null; then
    local ours theirs floor
    ours=$(instructions "$program")
    theirs=$(instructions "$yardstick")
    floor=$(instructions "$work/nothing")
    row "instructions, whole piped run, against plain C" "$ours" "$theirs" "$(ratio "$ours" "$theirs")"
    if ((floor < ours && floor < theirs)); then
      row "  the same above nothing.c's $(with_commas "$floor")" $((ours - floor)) $((theirs - floor)) \
        "$(ratio $((ours - floor)) $((theirs - floor)))"
    else
      row "  nothing.c's $(with_commas "$floor") is no floor here" "-" "-" "-"
    fi
  else
    row "instructions: valgrind is not installed" "-" "-" "-"
  fi

  local ours_best theirs_best ours_seconds ours_kib theirs_seconds theirs_kib
  ours_best=$(best_of_runs answers "$program")
  theirs_best=$(best_of_runs answers "$yardstick")
  read -r ours_seconds ours_kib <<<"$ours_best"
  read -r theirs_seconds theirs_kib <<<"$theirs_best"
  row "peak memory (KiB), same run, against plain C" "$ours_kib" "$theirs_kib" \
    "$(ratio "$ours_kib" "$theirs_kib")"
  row "imported symbols, against plain C" "$(imported_symbols "$program")" \
    "$(imported_symbols "$yardstick")" "$(ratio "$(imported_symbols "$program")" "$(imported_symbols "$yardstick")")"
  row "relocations, against plain C" "$(relocations "$program")" "$(relocations "$yardstick")" \
    "$(ratio "$(relocations "$program")" "$(relocations "$yardstick")")"

  local how
  for how in file pipe; do
    local input=$long_input label="from a file"
    if [[ $how == pipe ]]; then
      input=pipe:$long_input label="through a pipe from cat"
    fi
    ours_best=$(best_of_runs "$input" "$program")
    theirs_best=$(best_of_runs "$input" wc -l)
    read -r ours_seconds ours_kib <<<"$ours_best"
    read -r theirs_seconds theirs_kib <<<"$theirs_best"
    row "$name_mib MiB name line $label, seconds, against wc -l" "$ours_seconds" "$theirs_seconds" \
      "$(ratio "$ours_seconds" "$theirs_seconds")"
    row "  the same, peak memory (KiB)" "$ours_kib" "$theirs_kib" "$(ratio "$ours_kib" "$theirs_kib")"
  done
}

main "$@"

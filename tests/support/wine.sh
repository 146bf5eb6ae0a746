# What the shell tests share that run a Windows program under Wine from a
# shell and judge it by its status and what it wrote: one run, given once
# more when Wine could not start the program. Sourced; not run.
#
# Wine's 32-bit loader, which the wine command uses, has its start.exe
# start a 64-bit program in a process of its own, under Wine's 64-bit
# loader. Debian's Wine has no preloader to keep the low addresses free
# before Linux puts that loader's heap at a random place above it, and now
# and then (about one run in several thousand here) the heap covers the
# page every Windows process needs at 0x7ffe0000: the new process ends
# before the program begins ("failed to map the shared user data:
# c0000018", under WINEDEBUG=err+all), and start.exe writes the two lines
# below to standard output and ends with status 1. In English, as Wine has
# them under the C locale and an Indonesian one.
wine_could_not_start=$'Application could not be started, or no application associated with the specified file.\nShellExecuteEx failed: Internal error.'

# program_never_began STATUS OUT ERR: whether a run ended as Wine ends one
# whose program it could not start: status 1, nothing in ERR (its standard
# error) and start.exe's lines alone in OUT (its standard output), unless
# OUT is no file to look at (-, /dev/full).
program_never_began() {
  [ "$1" -eq 1 ] && ! [ -s "$3" ] &&
    { ! [ -f "$2" ] || [ "$(tr -d '\r' < "$2")" = "$wine_could_not_start" ]; }
}

# wine_run OUT ERR COMMAND...: runs COMMAND, which starts a program under
# Wine, with the standard input given, its standard output to the file OUT
# (- leaves it as given) and its standard error to the file ERR, and gives
# its status. A run whose program Wine could not start
# (program_never_began) is run once more, saying so, on the same standard
# input, none of which it read; the second run's end is the outcome, so
# that a program that itself ends with 1 still fails.
wine_run() {
  local out=$1 err=$2 status
  shift 2
  wine_run_once "$out" "$err" "$@"
  status=$?
  if program_never_began "$status" "$out" "$err"; then
    echo "note: Wine could not start the program ($*; standard output:" \
      "$(what_it_wrote "$out")); once more" >&2
    wine_run_once "$out" "$err" "$@"
    status=$?
  fi
  return "$status"
}

wine_run_once() {
  local out=$1 err=$2
  shift 2
  if [ "$out" = - ]; then
    "$@" 2> "$err"
  else
    "$@" > "$out" 2> "$err"
  fi
}

# what_it_wrote OUT: OUT on one line, for a message ("nothing" when it is
# empty or cannot be looked at).
what_it_wrote() {
  if ! [ -f "$1" ] || ! [ -s "$1" ]; then
    echo nothing
  else
    tr -d '\r' < "$1" | tr '\n' ' ' | head -c 200 | sed 's/ *$//'
  fi
}

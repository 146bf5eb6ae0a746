# What the shell tests share that run a Windows program under Wine from a
# shell and judge it by its status and what it wrote: one run, given once
# more when Wine ended it before the program began. Sourced; not run.

# program_never_began STATUS OUT ERR: whether a run ended as Wine ends one
# whose program never began: status 1, and nothing at all in OUT (its
# standard output, or - where that cannot be looked at) nor in ERR (its
# standard error). Seen, rarely, in CI beside other heavy work, on a run
# from a pipe and on a run from a file.
program_never_began() {
  [ "$1" -eq 1 ] && { [ "$2" = - ] || ! [ -s "$2" ]; } && ! [ -s "$3" ]
}

# wine_run OUT ERR COMMAND...: runs COMMAND, which starts a program under
# Wine, with the standard input given, its standard output to the file OUT
# (- leaves it as given) and its standard error to the file ERR, and gives
# its status. A run that Wine ended before the program began
# (program_never_began) is run once more, saying so, on the same standard
# input, none of which it read; the second run's end is the outcome, so
# that a program that itself ends with 1 having written nothing still
# fails.
wine_run() {
  local out=$1 err=$2 status
  shift 2
  wine_run_once "$out" "$err" "$@"
  status=$?
  if program_never_began "$status" "$out" "$err"; then
    echo "note: Wine ended a run with 1 before the program began ($*); once more" >&2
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

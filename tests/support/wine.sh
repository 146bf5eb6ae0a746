# shellcheck shell=bash
# What the shell tests share that run a Windows program under Wine from a
# shell and judge it by its status and what it wrote. Sourced; not run.
#
# Wine's failed start of a 64-bit program (the page every Windows process
# needs, covered by a heap that Linux put at a random place) is prevented
# where every Windows test is started: without address randomization
# (tests/CMakeLists.txt). A run that still ends before its program began
# fails its check, which shows what the run wrote.

# what_it_wrote OUT: OUT on one line, for a message ("nothing" when it is
# empty or cannot be looked at).
what_it_wrote() {
  if ! [ -f "$1" ] || ! [ -s "$1" ]; then
    echo nothing
  else
    tr -d '\r' < "$1" | tr '\n' ' ' | head -c 200 | sed 's/ *$//'
  fi
}

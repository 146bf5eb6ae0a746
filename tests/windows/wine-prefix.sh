#!/bin/sh
# wine-prefix.sh start PREFIX KEEPER | run PROGRAM ARGUMENTS... | stop PREFIX:
# makes the Wine prefix the tests share, runs a Windows test program in it
# (the prefix given by WINEPREFIX), or stops its server once they are done.
# Without Wine each of them skips (exit status 77), saying so: so do the
# tests that need the prefix, each for itself.
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "SKIP: wine is not installed (apt-get install wine)"
  exit 77
fi
#
# With no display, Wine's desktop process (explorer.exe) ends a moment
# after the last program on its desktop, and a program that needs it again
# (every console program does, for its keyboard) waits ten seconds for a
# new one whenever Wine's RPC service is down at that moment: a test's
# bounded waits run out, or the whole run takes minutes. KEEPER
# (desktop_keeper.exe), started here and kept on the desktop until the
# server stops, keeps the desktop there.
case "$1" in
  start)
    export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver -k >/dev/null 2>&1
    rm -rf "$WINEPREFIX"  # afresh: a prefix from before a Wine upgrade may not load
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1
    wine wineboot -i >/dev/null 2>&1 </dev/null
    setsid wine "$3" >/dev/null 2>&1 </dev/null &
    # In a session of its own, whose number is the one started.
    sleep 1
    if ! pgrep -s $! -f desktop_keeper >/dev/null; then
      echo "the program that keeps Wine's desktop did not stay ($3)"
      exit 1
    fi
    ;;
  run)
    shift
    exec wine "$@"
    ;;
  stop)
    WINEPREFIX="$2" wineserver -k >/dev/null 2>&1
    ;;
esac
exit 0

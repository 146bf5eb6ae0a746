#!/bin/sh
# wine-prefix.sh start|stop PREFIX: makes the Wine prefix the tests share,
# or stops its server once they are done.
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
  start)
    wineserver -k >/dev/null 2>&1
    rm -rf "$WINEPREFIX"  # afresh: a prefix from before a Wine upgrade may not load
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1
    wine wineboot -i >/dev/null 2>&1 </dev/null
    ;;
  stop)
    wineserver -k >/dev/null 2>&1
    ;;
esac
exit 0

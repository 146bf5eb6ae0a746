#!/usr/bin/env bash
# one_at_a_time_test.sh BUILD VERSION DRIVER: two installers at once, as at
# a counter. The installer CPack makes from the build in BUILD is
# installed, and the program runs from its folder; a first installer into
# C:\Kasir, its pages gone through by DRIVER (installer_driver.exe), stops
# at its question asking for the program to be closed. The program closed,
# a second one, silent into the default folder, ends with status 5 and
# changes nothing; Retry chosen in the first, it ends with 0, its
# install in C:\Kasir alone; the second one, run again now that the first
# has ended, goes through, its install alone. In a Wine prefix of its own
# whose display driver is Wine's null one, so that the pages need no X
# server.
set -u
build=$1
version=$2
driver=$3
. "$(dirname "$0")/../support/checks.sh"
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install cmake nsis wine" cpack makensis wine wineserver winepath setsid \
  timeout
export WINEPREFIX=$work/prefix
. "$(dirname "$0")/installs.sh"

make_installer "$build" "$work/package" "$version"
setup=$installer
case $setup in
  *-win64-setup.exe) default='C:\Program Files\biaya-warnet' ;;
  *) default='C:\Program Files (x86)\biaya-warnet' ;;
esac
null_display_prefix

wine_ "$setup" /S || fail "the first install ended with $?"
installed_alone "installed" "$default" "$version"
start_program "$default\\biaya-warnet.exe" || fail "the program did not ask its first question"

# The first installer, at its question until a line is written to it.
coproc first { setsid timeout 180 wine "$driver" "$(winepath -w "$setup")" '/D=C:\Kasir'; }
# Bash takes the coprocess' names away once it has ended.
first_pid=$first_PID
exec {from_first}<&"${first[0]}" {to_first}>&"${first[1]}"
asked=
read -r -t 90 asked <&"$from_first"
[ "${asked%$'\r'}" = asked ] && pass || fail "the first installer did not ask: ${asked:-nothing}"

# The program closed, the second installer finds nothing in its way but
# the first installer.
stop_program
wine_ "$setup" /S
status=$?
[ "$status" = 5 ] && pass || fail "the second installer beside the first: status $status, not 5"
installed_alone "the second installer refused" "$default" "$version"

echo retry >&"$to_first"
wait "$first_pid"
status=$?
[ "$status" = 0 ] && pass || fail "the first installer, Retry chosen: status $status, not 0"
installed_alone "the first installer done" 'C:\Kasir' "$version"

wine_ "$setup" /S
status=$?
[ "$status" = 0 ] && pass || fail "the second installer after the first: status $status, not 0"
installed_alone "the second installer after the first" "$default" "$version"
finish

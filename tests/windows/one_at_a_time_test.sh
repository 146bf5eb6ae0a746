#!/usr/bin/env bash
# one_at_a_time_test.sh BUILD VERSION DRIVER SOURCE: two installers at
# once, as at a counter. The installer CPack makes from the build in BUILD
# is installed, and the program runs from its folder; a first installer,
# that one, into C:\Kasir, its pages gone through by DRIVER
# (installer_driver.exe), stops at its question asking for the program to
# be closed. The program closed, a second one, silent into its default
# folder, ends with status 5 and changes nothing; Retry chosen in the
# first, it ends with 0, its install in C:\Kasir alone; the second one, run
# again now that the first has ended, goes through, its install alone. The
# second is the 32-bit installer, made here from SOURCE (the program alone),
# when BUILD is the 64-bit build, and BUILD's own otherwise. In a Wine
# prefix of its own whose display driver is Wine's null one, so that the
# pages need no X server.
set -u
build=$1
version=$2
driver=$3
source=$4
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install cmake nsis wine mingw-w64" cpack makensis wine wineserver winepath \
  setsid timeout i686-w64-mingw32-g++-posix
export WINEPREFIX=$work/prefix
# shellcheck source=installs.sh
. "$(dirname "$0")/installs.sh"

make_installer "$build" "$work/package" "$version"
setup=$installer
second=$setup
default='C:\Program Files (x86)\biaya-warnet'
second_default=$default
if [[ $setup == *-win64-setup.exe ]]; then
  default='C:\Program Files\biaya-warnet'
  make_win32_installer "$source" "$work/win32" "$version"
  second=$installer
fi
null_display_prefix

wine_ "$setup" /S || fail "the first install ended with $?"
installed_alone "installed" "$default" "$version"
start_program "$default\\biaya-warnet.exe" || fail "the program did not ask its first question"

# The first installer, at its question until a line is written to it.
coproc first { setsid timeout 180 wine "$driver" "$(winepath -w "$setup")" '/D=C:\Kasir'; }
# Bash takes the coprocess' names away once it has ended.
# shellcheck disable=SC2154 # bash sets first_PID for the coprocess first
first_pid=$first_PID
exec {from_first}<&"${first[0]}" {to_first}>&"${first[1]}"
asked=
read -r -t 90 asked <&"$from_first"
[ "${asked%$'\r'}" = asked ] && pass || fail "the first installer did not ask: ${asked:-nothing}"

# The program closed, the second installer finds nothing in its way but
# the first installer.
stop_program
wine_ "$second" /S
status=$?
[ "$status" = 5 ] && pass || fail "the second installer beside the first: status $status, not 5"
installed_alone "the second installer refused" "$default" "$version"

echo retry >&"$to_first"
wait "$first_pid"
status=$?
[ "$status" = 0 ] && pass || fail "the first installer, Retry chosen: status $status, not 0"
installed_alone "the first installer done" 'C:\Kasir' "$version"

wine_ "$second" /S
status=$?
[ "$status" = 0 ] && pass || fail "the second installer after the first: status $status, not 0"
installed_alone "the second installer after the first" "$second_default" "$version"
finish

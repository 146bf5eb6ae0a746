#!/usr/bin/env bash
# one_product_test.sh BUILD VERSION SOURCE: the 32-bit and the 64-bit
# installers are one product on 64-bit Windows. BUILD is the 64-bit build;
# the 32-bit installer is made here from SOURCE, the program alone. In the
# tests' 64-bit prefix, for each case below, one installer, then the other
# over it: afterwards exactly one program folder (the second installer's),
# one entry with the version in the list of installed programs (counted in
# both views of the registry, and the current user's), one shortcut to the
# program; then the uninstall the entry names, after which no file, folder,
# shortcut or key of the program is left. Where the case says so, the
# second installer first meets the first one's program running: it ends
# with status 3 and leaves the first install as it was, and goes through
# once the program is closed. The first installer may be this program's
# first 64-bit one (oldest-win64), made here from its commit in SOURCE's
# repository (see installs.sh).
set -u
build=$1
version=$2
source=$3
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install cmake nsis wine mingw-w64" cpack makensis wine setsid timeout \
  i686-w64-mingw32-g++-posix
# shellcheck source=installs.sh
. "$(dirname "$0")/installs.sh"

declare -A setup
make_installer "$build" "$work/win64" "$version"
make_win32_installer "$source" "$work/win32" "$version"
make_oldest_installer "$source" mingw-w64.cmake "$work/oldest-win64"
setup[oldest-win64]=$installer
for flavour in win32 win64; do
  setup[$flavour]=$work/$flavour/biaya-warnet-$version-$flavour-setup.exe
  [ -f "${setup[$flavour]}" ] || { fail "no ${setup[$flavour]##*/}"; finish; exit; }
done

declare -A default_folder=(
  [win32]='C:\Program Files (x86)\biaya-warnet'
  [win64]='C:\Program Files\biaya-warnet'
)

# one_product WHAT FIRST SECOND FOLDER RUNNING: installs FIRST, then
# SECOND into FOLDER (- for its default one), with FIRST's program running
# first when RUNNING says so, counts, and uninstalls through the entry.
one_product() {
  local what=$1 first=$2 second=$3 folder=$4 running=$5
  local -a into=()
  if [ "$folder" = - ]; then
    folder=${default_folder[$second]}
  else
    # /D= takes the rest of the command line, spaces and all, unquoted.
    read -ra into <<< "/D=$folder"
  fi
  wine_ "${setup[$first]}" /S || fail "$what: the $first installer ended with $?"
  if [ "$running" = running ]; then
    local status
    start_program "${default_folder[$first]}\\biaya-warnet.exe" ||
      fail "$what: the $first program did not ask its first question"
    wine_ "${setup[$second]}" /S "${into[@]}"
    status=$?
    stop_program
    [ "$status" = 3 ] && pass || fail "$what, the $first program running: status $status, not 3"
    installed_alone "$what, the $first program running" "${default_folder[$first]}" "$version"
  fi
  wine_ "${setup[$second]}" /S "${into[@]}" || fail "$what: the $second installer ended with $?"
  installed_alone "$what" "$folder" "$version" || return

  local uninstaller places
  uninstaller=$(sed -n 's/^ *UninstallString *REG_SZ *"\(.*\)"$/\1/p' "$work/entry")
  [ "$uninstaller" = "$folder\\uninstall.exe" ] && pass ||
    fail "$what: the entry uninstalls with $uninstaller"
  # The uninstaller copies itself away and runs from there, so its own run
  # ends before the files are gone.
  wine_ "$uninstaller" /S || fail "$what: the uninstaller ended with $?"
  wait_until nothing_left && pass || fail "$what: left behind: $(leftovers | tr '\n' ' ')"
  places=$(key_places "$entry_key"; key_places "$product_key")
  [ -z "$places" ] && pass || fail "$what: keys left in: ${places//$'\n'/, }"
}

nothing_left && pass || fail "installed before the test: $(leftovers | tr '\n' ' ')"
while read -r first second running folder; do
  one_product "$first, then $second into $folder" "$first" "$second" "$folder" "$running"
done << 'EOF'
win32 win64 running -
win64 win32 running -
win32 win64 closed C:\Kasir Warnet\biaya-warnet
oldest-win64 win32 closed -
EOF
finish

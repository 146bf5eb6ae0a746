#!/usr/bin/env bash
# counter_installer_test.sh BUILD VERSION SOURCE VERSION_PROBE: the
# installer CPack makes from the build in BUILD, and one of the next version
# made here from SOURCE (the program alone), at a counter, in the tests'
# prefix: the program running there, waiting at its first question,
# folders asked for with /D= that cannot be used or are spelled as Windows
# takes them but NSIS does not, a reinstall in place, and an install made
# by this program's first installer (made here from its commit in
# SOURCE's repository, see installs.sh). Each case below is run
# in turn, on what the one before left: its exit status, then the program
# folders, the shortcuts, the entries in the list of installed programs
# (both views of the registry, and the current user's) and the installed
# file's version (by VERSION_PROBE, version_probe.exe), which must be the
# install the case names; a refused case leaves the one before it. Each
# refused case is followed by its control, the same with the program
# closed or the folder usable, which goes through. Last, the uninstaller
# run in its folder (_?=), whose status is its own: it leaves itself.
set -u
build=$1
version=$2
source=$3
probe=$4
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install cmake nsis wine mingw-w64 e2fsprogs" cpack makensis wine setsid \
  timeout chattr
# shellcheck source=installs.sh
. "$(dirname "$0")/installs.sh"

next=${version%.*}.$((${version##*.} + 1))
declare -A setup
make_installer "$build" "$work/this" "$version"
setup[$version]=$installer
# The next version: the same sources, their version raised after project().
printf 'set(PROJECT_VERSION %s)\nset(PROJECT_VERSION_PATCH %s)\n' "$next" "${next##*.}" \
  > "$work/next-version.cmake"
run_logged "the program of version $next" cmake -S "$source" -B "$work/next" \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  --toolchain "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" \
  -DCMAKE_PROJECT_INCLUDE="$work/next-version.cmake"
run_logged "the program of version $next" cmake --build "$work/next" -j 4
make_installer "$work/next" "$work/next" "$next"
setup[$next]=$installer
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
make_oldest_installer "$source" "${toolchain##*/}" "$work/oldest"
setup[oldest]=$installer
oldest=${installer##*/biaya-warnet-}
oldest=${oldest%-win*}
case ${setup[$version]} in
  *-win64-setup.exe) default='C:\Program Files\biaya-warnet' ;;
  *) default='C:\Program Files (x86)\biaya-warnet' ;;
esac

# Folders that cannot be used, made and unmade by the cases: C:\ro read-only
# (for root, whom write permissions do not stop, immutable), and C:\Kasir a
# file, standing where a folder of that name is asked for.
readonly_folder=$drive/ro
blocking_file=$drive/Kasir
make_readonly() {
  mkdir -p "$readonly_folder"
  chmod a-w "$readonly_folder"
  if touch "$readonly_folder/probe" 2> /dev/null; then
    rm "$readonly_folder/probe"
    chattr +i "$readonly_folder" 2> /dev/null
  fi
  ! touch "$readonly_folder/probe" 2> /dev/null
}
make_writable() {
  [ -d "$readonly_folder" ] || return 0
  chattr -i "$readonly_folder" 2> /dev/null
  chmod u+w "$readonly_folder"
}
# The prefix is made again by the next run: nothing immutable may stay.
trap 'make_writable; rm -rf "$work"' EXIT

# as_installed WHAT FOLDER VERSION: the program of VERSION in FOLDER alone,
# one shortcut to it, one entry for it with that version and FOLDER's
# uninstaller; FOLDER - for nothing of the program anywhere, and VERSION
# uninstaller for FOLDER's uninstall.exe alone, and nothing else.
as_installed() {
  local what=$1 folder=$2 want=$3
  local places
  if [ "$folder" = - ]; then
    wait_until nothing_left && pass || fail "$what: left behind: $(leftovers | tr '\n' ' ')"
    places=$(key_places "$entry_key"; key_places "$product_key")
    [ -z "$places" ] && pass || fail "$what: keys left in: ${places//$'\n'/, }"
    return
  fi
  local installed
  installed=$(winepath -u "$folder" 2> /dev/null)
  installed=${installed%/}
  if [ "$want" = uninstaller ]; then
    # Run in place, the uninstaller cannot take itself away, nor its
    # folders; it is taken away here, for the test's next run.
    local inside=${installed#"$drive"} left
    left=$(leftovers | grep -vxF -e "./${inside%%/*}" -e "./$inside" -e "./$inside/uninstall.exe")
    places=$(key_places "$entry_key"; key_places "$product_key")
    [ -z "$left$places" ] && pass || fail "$what: left behind: ${left//$'\n'/ } ${places//$'\n'/, }"
    [ -f "$installed/uninstall.exe" ] && pass || fail "$what: no uninstall.exe left in $folder"
    rm -r "${drive:?}/${inside%%/*}"
    return
  fi
  local got
  got=$(wine_ "$probe" "$folder\\biaya-warnet.exe" 2> /dev/null | tr -d '\r' |
    sed -n 's/^FileVersion=//p')
  echo "$what: the installed program's version $got"
  [ "$got" = "$want" ] && pass || fail "$what: the installed program's version is $got, not $want"
  [ -f "$installed/uninstall.exe" ] && pass || fail "$what: no uninstall.exe in $folder"
  installed_alone "$what" "$folder" "$want"
}

# run_case WHAT RUNNING FIXTURE ACTION FOLDER STATUS AFTER VERSION: with
# the installed program running when RUNNING is yes, and FIXTURE in place,
# ACTION (install this or next, uninstall, or uninstall in place, whose
# status is the uninstall's own), into FOLDER asked for with /D= (- for
# none); then STATUS, and the program of VERSION in AFTER alone.
run_case() {
  local what=$1 running=$2 fixture=$3 action=$4 folder=$5 want=$6 after=$7 after_version=$8
  local -a into=()
  # /D= and _?= take the rest of the command line, spaces and all, unquoted.
  [ "$folder" = - ] || read -ra into <<< "/D=$folder"
  case $fixture in
    read-only) make_readonly || fail "$what: $readonly_folder cannot be made read-only here" ;;
    file) touch "$blocking_file" ;;
    -) make_writable && if [ -f "$blocking_file" ]; then rm "$blocking_file"; fi ;;
  esac
  local where
  where=$(sed -n 's/^ *InstallLocation *REG_SZ *//p' "$work/entry" 2> /dev/null)
  if [ "$running" = yes ]; then
    start_program "$where\\biaya-warnet.exe" ||
      fail "$what: the program did not ask its first question"
  fi
  case $action in
    'install this') wine_ "${setup[$version]}" /S "${into[@]}" ;;
    'install next') wine_ "${setup[$next]}" /S "${into[@]}" ;;
    'install oldest') wine_ "${setup[oldest]}" /S "${into[@]}" ;;
    uninstall) wine_ "$where\\uninstall.exe" /S ;;
    'uninstall in place')
      read -ra into <<< "_?=$where"
      wine_ "$where\\uninstall.exe" /S "${into[@]}"
      ;;
  esac
  local status=$?
  [ "$running" = yes ] && stop_program
  [ "$status" = "$want" ] && pass || fail "$what: exit status $status, not $want"
  as_installed "$what" "$after" "$after_version"
}

# Each case on what the one before it left: a refused one leaves that.
nothing_left && pass || fail "installed before the test: $(leftovers | tr '\n' ' ')"
while IFS='|' read -r what running fixture action folder want after after_version; do
  [ "$after" = default ] && after=$default
  case $after_version in
    this) after_version=$version ;;
    next) after_version=$next ;;
    oldest) after_version=$oldest ;;
  esac
  run_case "$what" "$running" "$fixture" "$action" "$folder" "$want" "$after" "$after_version"
done << 'EOF'
installed|no|-|install this|-|0|default|this
uninstalled while it runs|yes|-|uninstall in place|-|3|default|this
uninstalled, closed|no|-|uninstall|-|0|-|-
installed again|no|-|install this|-|0|default|this
upgraded while it runs|yes|-|install next|-|3|default|this
upgraded, closed|no|-|install next|-|0|default|next
into a read-only folder|no|read-only|install this|C:\ro\biaya-warnet|4|default|next
into that folder, writable|no|-|install this|C:\ro\biaya-warnet|0|C:\ro\biaya-warnet|this
onto a drive that is not there|no|-|install this|Q:\Kasir\biaya-warnet|4|C:\ro\biaya-warnet|this
into a folder a file stands in for|no|file|install this|C:\Kasir\biaya-warnet|4|C:\ro\biaya-warnet|this
into that folder, the file gone|no|-|install this|C:\Kasir\biaya-warnet|0|C:\Kasir\biaya-warnet|this
reinstalled in place|no|-|install this|C:\Kasir\biaya-warnet|0|C:\Kasir\biaya-warnet|this
uninstalled after the reinstall, closed|no|-|uninstall|-|0|-|-
installed by the first installer|no|-|install oldest|C:\biaya-warnet|0|C:\biaya-warnet|oldest
installed over the first installer's install|no|-|install this|-|0|default|this
into a folder with a trailing backslash|no|-|install this|C:\Kasir\biaya-warnet\|0|C:\Kasir\biaya-warnet|this
into a folder with doubled backslashes|no|-|install this|C:\\Kasir\\kedua|0|C:\Kasir\kedua|this
into a folder with forward slashes|no|-|install this|C:/Kasir/biaya-warnet|0|C:\Kasir\biaya-warnet|this
onto a drive that is not there, a trailing backslash|no|-|install this|Q:\Kasir\|4|C:\Kasir\biaya-warnet|this
into a drive's root|no|-|install this|C:\|4|C:\Kasir\biaya-warnet|this
into a folder without its drive|no|-|install this|Kasir\biaya-warnet|4|C:\Kasir\biaya-warnet|this
uninstalled in place, closed|no|-|uninstall in place|-|0|C:\Kasir\biaya-warnet|uninstaller
EOF
rm -rf "$readonly_folder"
finish

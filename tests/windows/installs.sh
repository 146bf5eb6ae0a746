# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034 # $work and $text are checks.sh's and texts.sh's, sourced first; what it sets is for the tests
# What the installer tests share: a bounded Wine run, the installer made
# from a build, what of the program is installed where (program folders,
# shortcuts, entries), and the program running at the counter, waiting at
# its first question as an operator leaves it between customers. Sourced
# after support/checks.sh and support/texts.sh, with WINEPREFIX set; not
# run.

# Wine would put every shortcut in this machine's own desktop menu too.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"

wine_() { setsid timeout 120 wine "$@" < /dev/null; }

# make_installer BUILD FOLDER VERSION: the installer of VERSION that CPack
# makes with NSIS from the build in BUILD, written into FOLDER; its path
# is left in $installer. Without it the test fails and ends there.
make_installer() {
  run_logged "cpack -G NSIS ($3)" cpack --config "$1/CPackConfig.cmake" -G NSIS -B "$2"
  installer=$(ls "$2"/biaya-warnet-"$3"-win*-setup.exe 2> /dev/null)
  if [ -z "$installer" ]; then
    fail "no biaya-warnet-$3-win32-setup.exe or -win64-setup.exe"
    finish
    exit
  fi
}

# make_win32_installer SOURCE FOLDER VERSION: the 32-bit installer, made
# in FOLDER from the sources in SOURCE (the program alone, seconds); its
# path is left in $installer.
make_win32_installer() {
  run_logged "the 32-bit program" cmake -S "$1" -B "$2" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=Release --toolchain "$1/cmake/mingw-w64-i686.cmake"
  run_logged "the 32-bit program" cmake --build "$2" -j 4
  make_installer "$2" "$2" "$3"
}

# The commit of this program's first installer, whose entry has no
# InstallLocation (only its UninstallString and the product's key name the
# folder), and whose Start-menu folder has the version in its name.
oldest_installer_commit=e29c9ee26420835b83139cf1acb7295a7f63d706

# make_oldest_installer SOURCE TOOLCHAIN FOLDER: the first installer, made
# in FOLDER from that commit of the repository SOURCE is a clone of, with
# TOOLCHAIN (its mingw-w64 toolchain file's name); its path is left in
# $installer. Without that commit the test fails and ends there.
make_oldest_installer() {
  if ! git -C "$1" cat-file -e "$oldest_installer_commit^{commit}" 2> /dev/null; then
    fail "no commit $oldest_installer_commit in $1: the first installer is made from it"
    finish
    exit
  fi
  mkdir -p "$3/source"
  git -C "$1" archive "$oldest_installer_commit" | tar -x -C "$3/source"
  run_logged "the first installer's program" cmake -S "$3/source" -B "$3/build" \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release --toolchain "$3/source/cmake/$2"
  run_logged "the first installer's program" cmake --build "$3/build" -j 4
  make_installer "$3/build" "$3" "$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$3/build/CMakeCache.txt")"
}

# null_display_prefix: makes the prefix in $WINEPREFIX, one of the test's
# own, whose display driver is Wine's null one, so that its windows need
# no X server; its server is stopped when the test ends.
null_display_prefix() {
  trap 'wineserver -k > /dev/null 2>&1; rm -rf "$work"' EXIT
  run_logged "a Wine prefix" wine_ wineboot -i
  run_logged "Wine's null display driver" wine_ reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
  # The desktop started by wineboot has no driver; the next one takes the null one.
  wineserver -k > /dev/null 2>&1
}

# What winepath gives for C:\, without starting Wine.
drive=$WINEPREFIX/dosdevices/c:/
entry_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\biaya-warnet'
product_key='Software\biaya-warnet'

# key_places KEY: each place KEY is in, one a line: the machine's keys in
# the 32-bit and the 64-bit view, and the current user's.
key_places() {
  local place
  for place in 'HKLM /reg:32' 'HKLM /reg:64' 'HKCU /reg:64'; do
    wine_ reg query "${place% *}\\$1" "${place#* }" > /dev/null 2>&1 && echo "$place"
  done
}

# The folders holding the program, and the shortcuts that start it.
program_folders() { find "$drive" -iname biaya-warnet.exe -printf '%h\n'; }
shortcuts() { find "$drive" -iname '*.lnk' -exec grep -laF 'biaya-warnet.exe' {} +; }
# Whatever of the program's is still on the drive, by its paths on the
# drive alone: the drive's own path may hold the name too (a clone of the
# sources in /root/biaya-warnet).
leftovers() { (cd "$drive" && find . \( -ipath '*biaya-warnet*' -o -ipath '*Kasir*' \)); }
nothing_left() { [ -z "$(leftovers)" ]; }

# installed_alone WHAT FOLDER VERSION: the program in FOLDER alone, one
# shortcut to it, and one entry for it, in the 32-bit view of the
# machine's registry (both installers are 32-bit programs), with VERSION
# and FOLDER's uninstaller; the entry is left in $work/entry. False when
# there is no such entry to read.
installed_alone() {
  local what=$1 folder=$2 want=$3
  local installed folders links places
  installed=$(winepath -u "$folder" 2> /dev/null)
  installed=${installed%/}
  folders=$(program_folders)
  links=$(shortcuts)
  places=$(key_places "$entry_key")
  echo "$what: the program in ${folders//$'\n'/, }; shortcuts ${links//$'\n'/, };" \
    "entries in ${places//$'\n'/, }"
  [ "$folders" = "$installed" ] && pass || fail "$what: the program in: ${folders//$'\n'/, }"
  if [ "$(grep -c . <<< "$links")" = 1 ] && grep -aqF "$folder\\biaya-warnet.exe" "$links"; then
    pass
  else
    fail "$what: shortcuts to the program: ${links//$'\n'/, }"
  fi
  if [ "$places" != 'HKLM /reg:32' ]; then
    fail "$what: entries in the installed programs: ${places//$'\n'/, }"
    return 1
  fi
  wine_ reg query "HKLM\\$entry_key" /reg:32 | tr -d '\r' > "$work/entry"
  grep -qE "^ +DisplayVersion +REG_SZ +$want\$" "$work/entry" && pass ||
    fail "$what: the entry is not for version $want"
  grep -qF "\"$folder\\uninstall.exe\"" "$work/entry" && pass ||
    fail "$what: the entry does not uninstall from $folder"
}

# start_program EXE: runs EXE (its Windows path, so that Wine starts it
# itself, in the session started here) as the counter leaves it, at
# its first question, its answers from a pipe that nothing is written to;
# Windows then keeps EXE from being written or deleted. Fails when the
# question does not come within the bounded wait.
start_program() {
  rm -f "$work/answers" "$work/questions"
  mkfifo "$work/answers"
  setsid wine "$1" < "$work/answers" > "$work/questions" 2>&1 &
  program=$!
  # Held open, so that the question waits for its answer.
  exec {answers}> "$work/answers"
  wait_until grep -qF "${text[computer_prompt]}" "$work/questions"
}

# stop_program: ends the program start_program started, and waits for its
# end, so that its file is free again.
stop_program() {
  exec {answers}>&-
  kill -- -"$program"
  wait "$program" 2> /dev/null
}

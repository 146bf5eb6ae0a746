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

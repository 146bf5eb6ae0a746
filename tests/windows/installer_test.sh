#!/usr/bin/env bash
# installer_test.sh BUILD VERSION README: the Windows installer CPack
# makes with NSIS from the build in BUILD, of the size README gives
# (within a twentieth), round trip under Wine as an administrator runs it. The
# 64-bit one is first refused by a 32-bit Windows. Then a silent install
# (/S) into the default folder, and another over it into a folder of one's
# choosing (/D=, a name with a space): one program folder, the .exe and
# the counter's text there, a Start-menu shortcut to the .exe, an entry
# with the version in the list of installed programs, the installed
# program billing; then the silent uninstall, after which nothing of it is
# left, the folder the install made for /D= included.
set -u
build=$1
version=$2
readme=$3
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
skip_without "apt-get install cmake nsis wine" cpack makensis wine setsid timeout
# shellcheck source=installs.sh
. "$(dirname "$0")/installs.sh"
# shellcheck source=../support/wine.sh
. "$(dirname "$0")/../support/wine.sh"

make_installer "$build" "$work/package" "$version"
setup=$installer
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"
size_as_the_readme_says "$readme" 'setup\.exe` \(' "$(stat -c %s "$setup")"

folder='C:\Kasir Warnet\biaya-warnet'

# The 64-bit installer in a 32-bit Windows: refused, with a non-zero exit
# status, and nothing of it installed.
case $setup in
  *-win64-setup.exe)
    if WINEPREFIX=$work/win32-prefix WINEARCH=win32 wine_ wineboot -i > /dev/null 2>&1; then
      if WINEPREFIX=$work/win32-prefix WINEARCH=win32 wine_ "$setup" /S; then
        fail "the 64-bit installer installed on 32-bit Windows"
      elif left=$(cd "$work/win32-prefix/drive_c" && find . -path '*biaya-warnet*') && [ -n "$left" ]; then
        fail "the refused 64-bit installer left: $left"
      else
        pass
      fi
      WINEPREFIX=$work/win32-prefix wineserver -k
    else
      echo "no 32-bit Wine prefix can be made here: the refusal is not tried"
    fi
    ;;
esac

# Installed once into the default folder first: the install below replaces
# it, leaving one program folder.
wine_ "$setup" /S || fail "the first installer ended with $?"
# /D= takes the rest of the command line, spaces and all, unquoted.
wine_ "$setup" /S '/D=C:\Kasir' 'Warnet\biaya-warnet' || fail "the installer ended with $?"
installed=$(winepath -u "$folder" 2> /dev/null)
programs=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' 2> /dev/null)
(cd "$WINEPREFIX/drive_c" && find . -path '*biaya-warnet*' | sort)
folders=$(find "$WINEPREFIX/drive_c" -name biaya-warnet.exe | wc -l)
[ "$folders" = 1 ] && pass || fail "$folders program folders after installing twice"

for file in biaya-warnet.exe BACA-SAYA.txt uninstall.exe; do
  [ -f "$installed/$file" ] && pass || fail "no $file in $folder"
done
shortcut=$programs/biaya-warnet/biaya-warnet.lnk
if [ ! -f "$shortcut" ]; then
  fail "no Start-menu shortcut biaya-warnet\\biaya-warnet.lnk"
elif grep -aqF "$folder\\biaya-warnet.exe" "$shortcut"; then
  pass
else
  fail "the shortcut does not start $folder\\biaya-warnet.exe: $(strings "$shortcut" | tr '\n' ' ')"
fi

# The entry in the list of installed programs (the installer is a 32-bit
# program, so the entry is in the 32-bit view of the registry).
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\biaya-warnet'
wine_ reg query "$uninstall_key" /reg:32 2> /dev/null | tr -d '\r' > "$work/entry"
grep -E 'Display(Name|Version)|UninstallString' "$work/entry"
grep -qE "^ +DisplayVersion +REG_SZ +$version\$" "$work/entry" && pass ||
  fail "no entry with the version $version in the installed programs"
grep -qF "\"$folder\\uninstall.exe\"" "$work/entry" && pass || fail "the entry does not uninstall"

sample_bill
printf '%s' "$sample_answers" > "$work/answers"
setsid timeout 60 wine "$installed/biaya-warnet.exe" < "$work/answers" > "$work/bill" 2> "$work/bill-errors"
status=$?
bill=$(tr -d '\r' < "$work/bill" | grep -F "${text[total_label]}")
echo "$bill"
if [ "$status" -eq 0 ] && [ "$bill" = "$sample_total_line" ]; then
  pass
else
  fail "the installed program ended with $status, billing '$bill'; it wrote: $(what_it_wrote "$work/bill")"
fi

# The uninstaller copies itself away and runs from there, so its own run
# ends before the files are gone.
wine_ "$installed/uninstall.exe" /S || fail "the uninstaller ended with $?"
gone() { [ ! -e "$installed" ] && [ ! -e "$(dirname "$installed")" ] && [ ! -e "$programs/biaya-warnet" ]; }
wait_until gone && pass || fail "left behind: $(find "$installed" "$programs/biaya-warnet" 2> /dev/null)"
for key in "$uninstall_key" 'HKLM\Software\biaya-warnet'; do
  if wine_ reg query "$key" /reg:32 > /dev/null 2>&1; then fail "left in the registry: $key"; else pass; fi
done
finish

#!/usr/bin/env bash
# installer_language_test.sh BUILD VERSION PROBE: the installer CPack makes
# with NSIS from the build in BUILD, and the uninstaller it installs, speak
# the user's language: under an Indonesian locale their first pages are in
# Indonesian, under an English one in English, and the installer's under a
# French one, a language NSIS has that it does not carry, in English too,
# as PROBE (window_text_probe.exe) reads them from the windows: the
# installer's welcome page, and the uninstaller's confirmation, whose
# folder is the installed one. The installer has no licence page (in the
# script CPack generated), and its install, under either language, puts
# the program's shortcut alone in the Start menu. In a Wine prefix of its
# own, whose display driver is Wine's null one, so that its windows need
# no X server and the other tests' prefix is left as they know it.
set -u
build=$1
version=$2
probe=$3
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
# shellcheck source=../support/locales.sh
. "$(dirname "$0")/../support/locales.sh"
skip_without "apt-get install cmake nsis wine" cpack makensis wine wineserver setsid timeout
use_locales id_ID.UTF-8 en_US.UTF-8 fr_FR.UTF-8
export WINEPREFIX=$work/prefix
# shellcheck source=installs.sh
. "$(dirname "$0")/installs.sh"

make_installer "$build" "$work/package" "$version"
setup=$installer

# The pages of the script CPack generated, the same in every language: no
# licence page, whose text would be CPack's placeholder.
script=$(ls "$work"/package/_CPack_Packages/*/NSIS/project.nsi 2> /dev/null)
if [ -z "$script" ]; then
  fail "no installer script generated in $work/package/_CPack_Packages"
else
  grep -E '^[[:space:]]*!insertmacro MUI_(UN)?PAGE_' "$script"
  ! grep -qE '^[[:space:]]*!insertmacro MUI_(UN)?PAGE_LICENSE' "$script" && pass ||
    fail "the installer shows a licence page: $(grep -E 'MUI_(UN)?PAGE_LICENSE' "$script")"
fi

null_display_prefix

# shows LOCALE TEXT PROGRAM ARGUMENT...: whether PROGRAM, started under
# LOCALE, shows TEXT as a line of its own in its windows.
shows() {
  local locale=$1 expected=$2
  shift 2
  env -u LC_ALL -u LC_MESSAGES LANG="$locale" setsid timeout 120 wine "$probe" "$@" < /dev/null |
    tr -d '\r' > "$work/texts"
  echo "-- $locale:"
  cat "$work/texts"
  grep -qxF -- "$expected" "$work/texts" && pass || fail "under $locale, no \"$expected\""
}

shows id_ID.UTF-8 'Selamat datang di program instalasi biaya-warnet' "$(winepath -w "$setup")"
shows en_US.UTF-8 'Welcome to biaya-warnet Setup' "$(winepath -w "$setup")"
shows fr_FR.UTF-8 'Welcome to biaya-warnet Setup' "$(winepath -w "$setup")"

folder=$(case $setup in *-win64-*) echo 'C:\Program Files' ;; *) echo 'C:\Program Files (x86)' ;; esac)\\biaya-warnet
# The Start-menu folder an install leaves, under each language: the
# program's shortcut alone, with no uninstaller's named in one language
# for every Windows. The second install replaces the first.
menu=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\biaya-warnet' 2> /dev/null)
for locale in id_ID.UTF-8 en_US.UTF-8; do
  env -u LC_ALL -u LC_MESSAGES LANG="$locale" setsid timeout 120 wine "$setup" /S < /dev/null ||
    fail "the silent install under $locale ended with $?"
  shortcuts=$(find "$menu" -mindepth 1 -printf '%f\n' 2> /dev/null | sort | tr '\n' ' ')
  echo "-- $locale: the Start-menu folder holds $shortcuts"
  [ "$shortcuts" = 'biaya-warnet.lnk ' ] && pass ||
    fail "under $locale, the Start-menu folder holds: ${shortcuts:-nothing}"
done
# _?= keeps the uninstaller in its folder, its window the probe's child's.
shows id_ID.UTF-8 'Menghapus biaya-warnet dari komputer anda.' "$folder\\uninstall.exe" "_?=$folder"
shows en_US.UTF-8 'Remove biaya-warnet from your computer.' "$folder\\uninstall.exe" "_?=$folder"
finish

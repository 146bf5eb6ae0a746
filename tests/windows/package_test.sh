#!/usr/bin/env bash
# package_test.sh BUILD VERSION VERSION_PROBE OBJDUMP README: the .zip a
# counter's owner is given, made by CPack from the Windows build in BUILD:
# one folder named for the version and the Windows it is for, holding the
# stripped .exe (of the size README gives, within a twentieth, and well under
# 64 KB: the C++ runtime's exception support alone would add over 100 KB;
# the DLLs it needs are imports_test.sh's to check) and the text on how to
# start it, which names both installers; the .exe carries the version
# information that Windows shows in its properties.
set -u
build=$1
version=$2
probe=$3
objdump=$4
readme=$5
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
skip_without "apt-get install cmake wine binutils-mingw-w64" cpack wine "$objdump"

run_logged "cpack -G ZIP" cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/package"
zip=$(ls "$work"/package/biaya-warnet-"$version"-win*.zip 2> /dev/null)
if [ -z "$zip" ]; then
  fail "no biaya-warnet-$version-win32.zip or -win64.zip"
  finish
  exit
fi
folder=$(basename "$zip" .zip)
echo "$(basename "$zip"):"
(cd "$work" && cmake -E tar tf "$zip" | sort | tee listing)
printf '%s\n' "$folder/BACA-SAYA.txt" "$folder/biaya-warnet.exe" > "$work/expected"
same_bytes "$work/expected" "$work/listing" && pass || fail "the .zip holds other files"

(cd "$work" && cmake -E tar xf "$zip")
exe=$work/$folder/biaya-warnet.exe
size=$(stat -c %s "$exe")
echo "biaya-warnet.exe: $size bytes"
[ "$size" -lt 65536 ] && pass || fail "the .exe is $size bytes"
case $folder in
  *-win32) size_as_the_readme_says "$readme" 'stripped \.exe \(' "$size" ;;
  *) size_as_the_readme_says "$readme" 'stripped \.exe \(about [0-9]+ KB; the 64-bit one' "$size" ;;
esac
if "$objdump" -h "$exe" | grep -q '\.debug'; then fail "the .exe is not stripped"; else pass; fi
grep -q "Command Prompt" "$work/$folder/BACA-SAYA.txt" && grep -q "klik dua kali" \
  "$work/$folder/BACA-SAYA.txt" && pass || fail "the counter's text is not in both languages"
# The installers by the names the builds give them, in both languages.
for flavour in win32 win64; do
  [ "$(grep -c "biaya-warnet-$version-$flavour-setup\.exe" "$work/$folder/BACA-SAYA.txt")" = 2 ] &&
    pass || fail "the counter's text does not name biaya-warnet-$version-$flavour-setup.exe twice"
done

wine "$probe" "$exe" | tr -d '\r' | tee "$work/version"
printf '%s\n' "ProductName=biaya-warnet" "FileVersion=$version" > "$work/expected"
grep -E '^(ProductName|FileVersion)=' "$work/version" | same_bytes "$work/expected" - && pass ||
  fail "the version information is not biaya-warnet $version"
grep -q '^FileDescription=..*' "$work/version" && pass || fail "no file description"
finish

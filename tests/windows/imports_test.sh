#!/usr/bin/env bash
# imports_test.sh EXE OBJDUMP: the .exe needs no DLL beyond Windows' own
# (KERNEL32 and msvcrt; the one check of its DLLs, for the .exe of every
# package too) and none of the KERNEL32 functions listed below,
# which came after Windows 7 and which a runtime is known to reach for. The
# headers already hide what is newer than Windows 7 (_WIN32_WINNT=0x0601);
# this catches what the static runtime or a library pulls in past them.
set -u
exe=$1
objdump=$2
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
skip_without "apt-get install binutils-mingw-w64" "$objdump"

# Functions of KERNEL32 that came after Windows 7, which a runtime is known
# to reach for: Windows 8 brought the precise system time, CreateFile2 and
# the address waits; Windows 10 thread descriptions.
newer_than_windows_7='GetSystemTimePreciseAsFileTime CreateFile2 WaitOnAddress
WakeByAddressSingle WakeByAddressAll SetThreadDescription GetThreadDescription
GetCurrentPackageId PrefetchVirtualMemory'

"$objdump" -p "$exe" > "$work/headers" || { echo "cannot read $exe"; exit 1; }
# The import tables: a "DLL Name: X" line, a line of column names, then one
# line per function, from its address to its name, until an empty line.
# The columns between differ from one objdump to the next (2.40: address,
# hint, name; 2.44: address, ordinal, hint, name), so only the first (an
# address) and the last (the name) are read.
awk '/DLL Name:/ { dll = $3; next }
     /^[ \t]*$/ { dll = "" }
     dll != "" && NF >= 3 && $1 ~ /^[0-9a-fA-F]+$/ { print dll, $NF }' "$work/headers" > "$work/imports"

echo "imports of $(basename "$exe"):"
awk '{ print $1 }' "$work/imports" | sort | uniq -c
if [ ! -s "$work/imports" ]; then
  fail "no import read from $objdump -p (a layout of its import tables not known here?)"
  sed -n '/DLL Name:/,/^[[:space:]]*$/p' "$work/headers" | head -n 8
  finish
  exit
fi
# The DLLs, as the import directory names them.
dlls=$(awk '/DLL Name:/ { print $3 }' "$work/headers" | sort -u | tr '\n' ' ')
if [ "$dlls" = "KERNEL32.dll msvcrt.dll " ]; then pass; else fail "DLLs beyond Windows' own: $dlls"; fi
[ "$(grep -c '^KERNEL32.dll ' "$work/imports")" -gt 20 ] && pass ||
  fail "the import table of KERNEL32 was not read"
for function in $newer_than_windows_7; do
  if grep -qx "KERNEL32.dll $function" "$work/imports"; then
    fail "imports $function, which Windows 7 lacks"
  else
    pass
  fi
done
finish

#!/bin/sh
# under-wine.sh PROGRAM ARGUMENTS...: runs a Windows test program under
# Wine, or skips it (exit status 77) where Wine is not installed.
if ! command -v wine >/dev/null 2>&1; then
  echo "SKIP: wine is not installed (apt-get install wine)"
  exit 77
fi
exec wine "$@"

#!/bin/bash
# No work before main: every global of the program's own is initialized at
# compile time, so none of its object files carries a dynamic initializer.
# Arguments: lists of object files, separated by ';' as CMake gives them.
set -u
checked=0
failed=0
for list in "$@"; do
  IFS=';' read -r -a objects <<<"$list"
  for object in "${objects[@]}"; do
    checked=$((checked + 1))
    if nm "$object" | grep -q '_GLOBAL__sub_I'; then
      echo "a dynamic initializer in $object:" >&2
      nm -C "$object" | grep '_GLOBAL__sub_I' >&2
      failed=1
    fi
  done
done
if [ "$checked" -eq 0 ]; then
  echo "no object files given" >&2
  exit 1
fi
echo "$checked object files, none with a dynamic initializer"
exit "$failed"

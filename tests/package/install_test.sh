#!/usr/bin/env bash
# install_test.sh BUILD: `cmake --install` of the Linux build into a fresh
# prefix puts the program at PREFIX/bin and its README with the other
# documentation, and the installed program bills piped answers.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

cmake --install "$build" --prefix "$prefix" || fail "cmake --install failed"
(cd "$prefix" && find . -type f | sort)
[ -x "$prefix/bin/biaya-warnet" ] || fail "no program at bin/biaya-warnet"
[ -f "$prefix/share/doc/biaya-warnet/README.md" ] || fail "no README at share/doc/biaya-warnet"
bill=$(printf '5\nTamu\n3\n' | setsid "$prefix/bin/biaya-warnet" | tail -n 3 | head -n 1)
echo "$bill"
[ "$bill" = "Total yang harus dibayar: Rp.9500" ] || fail "the installed program billed: $bill"
exit $status

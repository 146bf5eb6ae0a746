#!/usr/bin/env bash
# deb_test.sh BUILD VERSION: the Debian package CPack makes from the Linux
# build: its name and version, a libc dependency computed from the binary,
# and the program in it, unpacked: dynamically linked against the C library,
# needing no C++ runtime library and not the dynamic loader's own (which the
# runtime's exception support would bring in), billing piped answers.
set -u
build=$1
version=$2
# CPack computes the dependencies with dpkg-shlibdeps, after `file` has
# told it which files are programs.
for tool in cpack dpkg-deb dpkg-shlibdeps file readelf; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "SKIP: $tool is not installed (apt-get install dpkg-dev file binutils)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/biaya-warnet_"$version"_*.deb 2> /dev/null)
[ -n "$deb" ] || { fail "no biaya-warnet_${version}_*.deb"; exit 1; }
echo "$(basename "$deb"):"
dpkg-deb --field "$deb" Package Version Depends | tee "$work/fields"
grep -qx "Package: biaya-warnet" "$work/fields" || fail "the package is not named biaya-warnet"
grep -qx "Version: $version" "$work/fields" || fail "the package's version is not $version"
grep -qE '^Depends: .*libc6 \(>= [0-9.]+\)' "$work/fields" || fail "no computed libc dependency"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/biaya-warnet
file -b "$program" | grep -q 'dynamically linked' || fail "the program is not dynamically linked"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
echo "needs: $needed"
case " $needed" in
  *" libc.so.6 "*) ;;
  *) fail "the program does not need the C library: $needed" ;;
esac
case "$needed" in
  *libstdc++* | *libgcc_s* | *ld-linux*) fail "the program needs a C++ runtime or loader library: $needed" ;;
esac
bill=$(printf '5\nTamu\n3\n' | setsid "$program" | tail -n 3 | head -n 1)
echo "$bill"
[ "$bill" = "Total yang harus dibayar: Rp.9500" ] || fail "the packaged program billed: $bill"
[ -f "$work/root/usr/share/doc/biaya-warnet/README.md" ] || fail "no README in the package"
exit $status

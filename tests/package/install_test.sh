#!/usr/bin/env bash
# install_test.sh SOURCE: `cmake --install` into a prefix, from a build of a
# copy of SOURCE: the program at PREFIX/bin, its manual page, its menu entry
# and its documentation, and the installed program billing piped answers.
# Then the deb workflow, run in the same tree, leaves the install manifest
# of build/ as it was, and the README's removal takes away every file the
# install put there and the folders it made for them, here the whole
# prefix.
set -u
source=$1
. "$(dirname "$0")/common.sh"
skip_without "apt-get install dpkg-dev file" cpack dpkg-shlibdeps file
prefix=$work/prefix

copy_sources "$source" "$work/src"
cd "$work/src" || exit 1
run_logged "configure" cmake --preset default -DBUILD_TESTING=OFF
run_logged "build" cmake --build --preset default
run_logged "cmake --install" cmake --install build --prefix "$prefix"
(cd "$prefix" && find . -type f | sort) | tee "$work/files"
printf '%s\n' ./bin/biaya-warnet ./share/applications/biaya-warnet.desktop \
  ./share/doc/biaya-warnet/README.md ./share/doc/biaya-warnet/changelog.gz \
  ./share/doc/biaya-warnet/copyright ./share/man/man1/biaya-warnet.1.gz > "$work/expected"
diff "$work/expected" "$work/files" && pass || fail "the install holds other files"
bill=$(printf '%s' "$sample_answers" | setsid "$prefix/bin/biaya-warnet" | tail -n 3 | head -n 1)
echo "$bill"
[ "$bill" = "$sample_total_line" ] && pass || fail "the installed program billed: $bill"

cp build/install_manifest.txt "$work/manifest"
run_logged "the deb workflow" cmake --workflow --preset deb
ls build-package/biaya-warnet_*.deb > /dev/null && pass || fail "the deb workflow made no .deb"
cmp -s "$work/manifest" build/install_manifest.txt && pass ||
  fail "the deb workflow changed build/install_manifest.txt: $(head -n 3 build/install_manifest.txt)"

# The README's removal, but never of a file outside the test's prefix.
if grep -qv "^$prefix/" build/install_manifest.txt; then
  fail "the manifest lists files outside $prefix"
  finish; exit
fi
xargs rm < build/install_manifest.txt &&
  xargs -n 1 dirname < build/install_manifest.txt | sort -u | xargs rmdir -p --ignore-fail-on-non-empty ||
  fail "the removal failed"
left=$(find "$prefix" 2> /dev/null)
[ -z "$left" ] && pass || fail "left after the removal: $left"
finish; exit

#!/usr/bin/env bash
# install_test.sh SOURCE: `cmake --install` into a prefix, from a build of a
# copy of SOURCE: the program at PREFIX/bin, its manual page in English and
# in Indonesian, its menu entry and its documentation, and the installed
# program billing piped answers.
# Then the deb workflow, run in the same tree, leaves the install manifest
# of build/ as it was, and the README's removal takes away every file the
# install put there and the folders it made for them, and nothing else: the
# prefix starts with the empty folders a fresh Debian has under /usr/local,
# and they are all still there afterwards.
set -u
source=$1
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
skip_without "apt-get install dpkg-dev file" cpack dpkg-shlibdeps file
prefix=$work/prefix
# What base-files makes under /usr/local, empty on a fresh machine.
fresh_folders=(bin etc games include lib sbin share share/man src)
for folder in "${fresh_folders[@]}"; do mkdir -p "$prefix/$folder"; done

copy_sources "$source" "$work/src"
cd "$work/src" || exit 1
run_logged "configure" cmake --preset default -DBUILD_TESTING=OFF
run_logged "build" cmake --build --preset default
run_logged "cmake --install" cmake --install build --prefix "$prefix"
(cd "$prefix" && find . -type f | sort) | tee "$work/files"
printf '%s\n' ./bin/biaya-warnet ./share/applications/biaya-warnet.desktop \
  ./share/doc/biaya-warnet/README.md ./share/doc/biaya-warnet/changelog.gz \
  ./share/doc/biaya-warnet/copyright ./share/man/id/man1/biaya-warnet.1.gz \
  ./share/man/man1/biaya-warnet.1.gz > "$work/expected"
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
# The removal line exactly as the README gives it, for /usr/local.
removal=$(grep -m 1 '^xargs rm < build/install_manifest.txt' "$source/README.md")
[ -n "$removal" ] || { fail "the README gives no removal line"; finish; exit; }
echo "$removal"
bash -c "${removal//\/usr\/local/$prefix}" || fail "the removal failed"
(cd "$prefix" && find . -mindepth 1 | sort) > "$work/left"
printf './%s\n' "${fresh_folders[@]}" | sort > "$work/fresh"
diff "$work/fresh" "$work/left" && pass || fail "the removal left other than the fresh folders, or took one of them"
finish; exit

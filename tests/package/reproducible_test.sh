#!/usr/bin/env bash
# shellcheck disable=SC2154 # the architecture, the workflow and its folder come from FACTS
# reproducible_test.sh SOURCE FACTS: the same sources, built in two folders
# of different names, give the same bytes: the Linux program (also with its
# debugging information) and its .deb, and both Windows .exe files with
# their .zip and installer; from a cross build's tests (FACTS, written by
# the build, name its architecture), that architecture's program and .deb,
# the program also with its debugging information. The first copy is
# a git checkout built without SOURCE_DATE_EPOCH, so it takes the time of
# its last commit; the second is no checkout and is given that time: the
# two agree only if a plain build takes it from the commit.
set -u
source=$1
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
# shellcheck source=/dev/null # the build writes it (package_facts.sh)
. "$2"
if [ -n "$architecture" ]; then
  skip_without "apt-get install git dpkg-dev file" cpack git dpkg-shlibdeps file
else
  skip_without "apt-get install git dpkg-dev file nsis g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix" \
    cpack git dpkg-shlibdeps file makensis x86_64-w64-mingw32-g++ i686-w64-mingw32-g++
fi

commit_time=1767225600  # 2026-01-01, not the time of any build
one=$work/one/biaya-warnet
two=$work/a-second-folder-with-a-longer-name/src
copy_sources "$source" "$one"
copy_sources "$source" "$two"
(cd "$one" && git init -q && git add -A &&
  GIT_COMMITTER_DATE="@$commit_time +0000" git -c user.name=biaya-warnet \
    -c user.email=maintainers@biaya-warnet.id commit -q -m sources --date="@$commit_time +0000") ||
  { echo "cannot make the git checkout"; exit 1; }

workflows='deb windows-zip windows-installer windows32-zip windows32-installer'
made='build-package/biaya-warnet
build-debug-info/biaya-warnet
build-package/biaya-warnet_*.deb
build-windows-package/biaya-warnet.exe
build-windows-package/biaya-warnet-*-win64.zip
build-windows-package/biaya-warnet-*-win64-setup.exe
build-windows32-package/biaya-warnet.exe
build-windows32-package/biaya-warnet-*-win32.zip
build-windows32-package/biaya-warnet-*-win32-setup.exe'
toolchain=""
if [ -n "$architecture" ]; then
  workflows=$deb_workflow
  made="$package_folder/biaya-warnet
build-debug-info/biaya-warnet
$package_folder/biaya-warnet_*.deb"
  toolchain=cmake/debian-$architecture.cmake
fi
build() {
  for workflow in $workflows; do
    run_logged "the $workflow workflow in $1" env -C "$1" cmake --workflow --preset "$workflow"
  done
  # With debugging information, which names the source files.
  run_logged "the build with debugging information in $1" cmake -S "$1" -B "$1/build-debug-info" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$1/$toolchain"}
  run_logged "the build with debugging information in $1" cmake --build "$1/build-debug-info" -j 4
}
(unset SOURCE_DATE_EPOCH; build "$one") || exit 1
(export SOURCE_DATE_EPOCH=$commit_time; build "$two") || exit 1

for pattern in $made; do
  # shellcheck disable=SC2086 # the pattern is a glob, to be expanded
  first=$(ls "$one"/$pattern 2> /dev/null)
  # shellcheck disable=SC2086 # the same
  second=$(ls "$two"/$pattern 2> /dev/null)
  if [ -z "$first" ] || [ -z "$second" ]; then
    fail "no $pattern"
  elif cmp -s "$first" "$second"; then
    echo "same: $(sha256sum "$first" | cut -c1-64)  $pattern"
    pass
  else
    fail "the two builds' $pattern differ"
  fi
done

# The time every file of the .deb carries is the commit's.
deb=$(ls "$one/$package_folder"/biaya-warnet_*.deb)
times=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --full-time --utc | awk '{ print $4 "T" $5 }' | sort -u)
[ "$times" = "2026-01-01T00:00:00" ] && pass || fail "the .deb's files are not from the commit's time: $times"
finish; exit

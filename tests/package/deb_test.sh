#!/usr/bin/env bash
# shellcheck disable=SC2154 # the version, the summary and the rest come from FACTS
# deb_test.sh SOURCE FACTS CHECK PACKAGES: the Debian package that the deb
# workflow (or a cross build's, armhf-deb for armhf) makes of SOURCE, held
# to Debian's standards and to the facts it must state (FACTS, written by
# the build from their homes: the version, the summary, the maintainer,
# the description's file, the tariff, the architecture, the workflow and
# its folder, the emulator that runs a cross build's program):
#   build     makes it, once for every check, in a copy of SOURCE in the
#             folder PACKAGES;
#   contents  its fields (name, version, architecture, a maintainer who
#             is the project, the description word for word, a libc
#             dependency computed from the binary), the version and the
#             maintainer of its
#             changelog and copyright file, exactly the files it should
#             hold, a hardened program
#             dynamically linked against the C library alone (no C++
#             runtime library, nothing of the dynamic loader's own, which
#             the runtime's exception support would bring in, but the
#             stack protector's guard on armhf, whose C library keeps it
#             there) that bills piped answers;
#   lintian   Debian's checker finds nothing, pedantic and info tags
#             included, beyond the ones listed below with their reasons;
#   manual    man renders biaya-warnet(1), in English and in Indonesian,
#             without a warning, no Indonesian word broken at a line's
#             end; the Indonesian page has the English one's sections, in
#             its order, each with the same figures (the examples' answers
#             and bills, the tariff, the version and date), and man shows
#             it for an Indonesian locale or -L id, the English one for
#             another locale;
#   menu      the menu entry validates and starts the packaged program in a
#             terminal.
set -u
source=$1
facts=$2
check=$3
packages=$4
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
# shellcheck source=../support/locales.sh
. "$(dirname "$0")/../support/locales.sh"
# shellcheck source=/dev/null # the build writes it (package_facts.sh)
. "$facts"
# CPack computes the dependencies with dpkg-shlibdeps, after `file` has
# told it which files are programs.
skip_without "apt-get install dpkg-dev file binutils" cpack dpkg-deb dpkg-shlibdeps file readelf
case "$check" in
  lintian) skip_without "apt-get install lintian" lintian ;;
  manual) skip_without "apt-get install man-db" man lexgrog ;;
  menu) skip_without "apt-get install desktop-file-utils" desktop-file-validate ;;
esac

if [ "$check" = build ]; then
  rm -rf "$packages"
  copy_sources "$source" "$packages/src"
  run_logged "the $deb_workflow workflow" env -C "$packages/src" cmake --workflow --preset "$deb_workflow"
fi
architecture=${architecture:-$(dpkg --print-architecture)}
deb=$(ls "$packages/src/$package_folder/biaya-warnet_${version}_$architecture.deb" 2> /dev/null)
[ -n "$deb" ] || { fail "no biaya-warnet_${version}_$architecture.deb"; finish; exit; }
basename "$deb"
[ "$check" = build ] && pass
dpkg-deb -x "$deb" "$work/root"

# has TEXT FILE...: whether a line of the files is TEXT, whole.
has() { grep -qxF -- "$@"; }
# dynamic_symbols FILE ==|!=: the names of FILE's dynamic symbols that it
# takes from elsewhere (==) or gives (!=), sorted.
dynamic_symbols() {
  readelf --dyn-syms -W "$1" | awk -v op="$2" 'NF >= 8 && $1 ~ /:$/ && (op == "==") == ($7 == "UND") {
    sub(/@.*/, "", $8); print $8 }' | sort -u
}

contents() {
  dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends | tee "$work/fields"
  has "Package: biaya-warnet" "$work/fields" && pass || fail "the package is not named biaya-warnet"
  has "Version: $version" "$work/fields" && pass || fail "the package's version is not $version"
  has "Architecture: $architecture" "$work/fields" && pass ||
    fail "the package's architecture is not $architecture"
  # The C library's own package, as a build on the package's machine
  # names it: not a cross compiler's copy (libc6-armhf-cross, or
  # libc6:armhf as that copy's shlibs file says).
  grep -qE '^Depends: .*libc6 \(>= [0-9.]+\)' "$work/fields" && pass || fail "no computed libc dependency"
  has "Maintainer: $maintainer" "$work/fields" && pass ||
    fail "the maintainer is not the project's, $maintainer"
  # Debian's form of a description: the summary, then each line of the
  # text after a blank, an empty line as " .".
  dpkg-deb --field "$deb" Description > "$work/description"
  { printf '%s\n' "$summary"; sed 's/^$/./; s/^/ /' "$description_file"; } > "$work/expected"
  same_bytes "$work/expected" "$work/description" && pass ||
    fail "the description is not $description_file's text"

  (cd "$work/root" && find . -type f | sort) | tee "$work/files"
  printf '%s\n' ./usr/bin/biaya-warnet ./usr/share/applications/biaya-warnet.desktop \
    ./usr/share/doc/biaya-warnet/README.md ./usr/share/doc/biaya-warnet/changelog.gz \
    ./usr/share/doc/biaya-warnet/copyright ./usr/share/man/id/man1/biaya-warnet.1.gz \
    ./usr/share/man/man1/biaya-warnet.1.gz > "$work/expected"
  diff "$work/expected" "$work/files" && pass || fail "the package holds other files"
  local doc=$work/root/usr/share/doc/biaya-warnet
  zcat "$doc/changelog.gz" > "$work/changelog"
  head -n 1 "$work/changelog" | grep -q "^biaya-warnet ($version) " && pass ||
    fail "the changelog's last entry is not $version"
  grep -q "^ -- $maintainer  " "$work/changelog" && pass || fail "the changelog is not signed by $maintainer"
  head -n 1 "$doc/copyright" |
    has 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' - && pass ||
    fail "the copyright file is not machine-readable"
  has "Upstream-Contact: $maintainer" "$doc/copyright" && pass ||
    fail "the copyright file's contact is not $maintainer"

  program=$work/root/usr/bin/biaya-warnet
  readelf -h "$program" | grep -q 'Type: *DYN' && pass || fail "the program is not position-independent"
  readelf -l "$program" | grep -q GNU_RELRO && pass || fail "no read-only relocations"
  readelf -d "$program" | grep -qE 'FLAGS.*(BIND_NOW| NOW)' && pass || fail "no immediate binding"
  readelf --dyn-syms -W "$program" | grep -q __stack_chk_fail && pass || fail "no stack protector"
  file -b "$program" | grep -q 'dynamically linked' && pass || fail "the program is not dynamically linked"
  local needed
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  echo "needs: $needed"
  case " $needed" in
    *" libc.so.6 "*) pass ;;
    *) fail "the program does not need the C library: $needed" ;;
  esac
  case "$needed" in
    *libstdc++* | *libgcc_s*) fail "the program needs a C++ runtime library: $needed" ;;
    *) pass ;;
  esac
  # Nothing is taken from the dynamic loader itself but, where the C
  # library keeps it there (armhf), the stack protector's guard.
  local loader from_loader
  loader=$(readelf -l "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
  from_loader=$(comm -12 <(dynamic_symbols "$program" '==') <(dynamic_symbols "$loader" '!=') |
    grep -vx __stack_chk_guard)
  [ -z "$from_loader" ] && pass || fail "the program takes from its loader $loader: $from_loader"
  bill=$(printf '%s' "$sample_answers" | setsid "${emulator[@]}" "$program" | tail -n 3 | head -n 1)
  echo "$bill"
  [ "$bill" = "$sample_total_line" ] && pass || fail "the packaged program billed: $bill"
}

lintian_() {
  # What stays, and why:
  # - hardening-no-fortify-functions: the program is built with
  #   _FORTIFY_SOURCE, but none of its calls is one the checked functions
  #   can check (no buffer of a size known where it is called);
  # - desktop-entry-lacks-icon-entry: a text program for a terminal, which
  #   has no icon of its own.
  local allowed='hardening-no-fortify-functions desktop-entry-lacks-icon-entry'
  # --fail-on none: a non-zero status is then lintian's own failure.
  if ! lintian --pedantic --display-info --fail-on none --color never "$deb" > "$work/lintian" 2>&1; then
    fail "lintian could not check the package: $(cat "$work/lintian")"
    return
  fi
  grep -v 'with root privileges' "$work/lintian"
  local tag
  while read -r _ _ tag _; do
    case " $allowed " in *" $tag "*) ;; *) fail "lintian: $tag" ;; esac
  done < <(grep -E '^[EWIPX]: ' "$work/lintian")
  [ "$failed" -eq 0 ] && pass
}

# render PAGE OUT: PAGE as man shows it at 80 columns, into OUT; a
# warning of groff's or man's fails.
render() {
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1" > "$2" 2> "$2.err"
  [ -s "$2.err" ] && fail "man complained of $1: $(cat "$2.err")" || pass
}

# outline RENDERED: a rendered page's outline, a line for each heading (its
# number and whether it is a section or a subsection) and one for each
# figure under it, in each heading's order, the same for a page and its
# translation. The first line (the title) and the last (the version and
# date) count as headings too.
outline() {
  awk '{ kind = "" }
       NR == 1 || /^[^ ]/ { kind = "section" }
       /^   [^ ]/ { kind = "subsection" }
       kind != "" { heading++; printf "%03d %s\n", heading, kind }
       { line = $0
         while (match(line, /[0-9][0-9A-Za-z.]*/)) {
           figure = substr(line, RSTART, RLENGTH)
           sub(/\.+$/, "", figure)
           printf "%03d figure %s\n", heading, figure
           line = substr(line, RSTART + RLENGTH)
         } }' "$1" | sort
}

manual() {
  local man=$work/root/usr/share/man
  render "$man/man1/biaya-warnet.1.gz" "$work/man"
  render "$man/id/man1/biaya-warnet.1.gz" "$work/man.id"
  cat "$work/man" "$work/man.id"
  grep -A 1 -x NAME "$work/man" | grep -q "^ *biaya-warnet - ${summary,}\$" && pass ||
    fail "no NAME section naming biaya-warnet: ${summary,}"
  for section in SYNOPSIS DESCRIPTION 'THE SCREEN' TARIFF 'EXIT STATUS' 'TERMINAL AND SIGNALS' \
    FILES BUGS; do
    grep -qx "$section" "$work/man" && pass || fail "no $section section"
  done
  tr -s ' \n' ' ' < "$work/man" |
    grep -q "The first hour costs Rp.$first_hour_charge .* every further hour costs Rp.$further_hour_rate\." &&
    pass || fail "the manual's tariff is not Rp.$first_hour_charge and Rp.$further_hour_rate"

  # Read from elsewhere than man's folder for Indonesian, as `man -l` reads
  # the build's page, groff would break Indonesian words by English rules:
  # no word is broken (a broken one ends its line with a hyphen).
  cp "$man/id/man1/biaya-warnet.1.gz" "$work/biaya-warnet.id.1.gz"
  render "$work/biaya-warnet.id.1.gz" "$work/man.id.elsewhere"
  broken=$(grep -cE $'[[:alpha:]](-|\xe2\x80\x90)$' "$work/man.id.elsewhere")
  [ "$broken" = 0 ] && pass || fail "$broken words broken at a line's end in the Indonesian page"
  # The translation: its name line, as whatis reads it, and its sections.
  lexgrog "$man/id/man1/biaya-warnet.1.gz" | grep -q ': "biaya-warnet - [a-z]' && pass ||
    fail "whatis reads no name line in the Indonesian page: $(lexgrog "$man/id/man1/biaya-warnet.1.gz")"
  outline "$work/man" > "$work/outline"
  outline "$work/man.id" > "$work/outline.id"
  grep -c ' section$' "$work/outline" | grep -qv '^0$' && pass || fail "no section found in the English page"
  diff "$work/outline" "$work/outline.id" && pass ||
    fail "the Indonesian page's sections or figures are not the English page's (above: < English, > Indonesian)"

  # Which page man shows: by the locale or -L, as man-db finds them.
  use_locales id_ID.UTF-8 en_US.UTF-8
  local locale expected where
  for locale in id_ID.UTF-8:id/man1 -Lid:id/man1 en_US.UTF-8:man1 C.UTF-8:man1; do
    expected=$man/${locale#*:}/biaya-warnet.1.gz
    locale=${locale%%:*}
    if [ "$locale" = -Lid ]; then
      where=$(env -u LC_ALL -u LC_MESSAGES MANPATH="$man" LANG=C.UTF-8 man -L id -w biaya-warnet 2>&1)
    else
      where=$(env -u LC_ALL -u LC_MESSAGES MANPATH="$man" LANG="$locale" man -w biaya-warnet 2>&1)
    fi
    [ "$where" = "$expected" ] && pass || fail "man for $locale shows $where, not $expected"
  done
}

menu() {
  entry=$work/root/usr/share/applications/biaya-warnet.desktop
  [ -f "$entry" ] || { fail "no menu entry"; return; }
  desktop-file-validate "$entry" && pass || fail "desktop-file-validate rejects the menu entry"
  has 'Terminal=true' "$entry" && pass || fail "the menu entry does not open a terminal"
  local program
  program=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$work/root/usr/bin/$program" ] && pass || fail "the menu entry starts $program, not the packaged program"
}

case "$check" in
  build) ;;
  contents) contents ;;
  lintian) lintian_ ;;
  manual) manual ;;
  menu) menu ;;
  *) echo "no check $check"; exit 2 ;;
esac
finish; exit

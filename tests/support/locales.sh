# shellcheck shell=bash
# shellcheck disable=SC2154 # $work is checks.sh's, sourced first
# use_locales LOCALE...: the locales (as id_ID.UTF-8) compiled into the
# test's folder and LOCPATH pointing the C library there, for the programs
# the test starts: a fresh machine has no locale generated beyond C.UTF-8,
# and generating one would change the machine the tests run on. Skips the
# test without the locales' sources (the locales package). Sourced, not
# run, after checks.sh.
use_locales() {
  local locale
  if [ ! -d /usr/share/i18n/locales ] || [ ! -d /usr/share/i18n/charmaps ]; then
    echo "SKIP: no locale sources in /usr/share/i18n (apt-get install locales)"
    exit 77
  fi
  skip_without "apt-get install libc-bin" localedef
  mkdir -p "$work/locales"
  for locale in "$@"; do
    localedef --no-archive -i "${locale%%.*}" -f "${locale#*.}" "$work/locales/$locale" ||
      { fail "localedef could not compile $locale"; finish; exit; }
  done
  export LOCPATH=$work/locales
}

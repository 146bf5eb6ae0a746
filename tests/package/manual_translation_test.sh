#!/usr/bin/env bash
# manual_translation_test.sh SOURCE: the Indonesian manual page's step of
# the build (cmake/manual-translation.cmake), in a copy of SOURCE. As the
# sources stand it writes the page, every figure put in. With one English
# paragraph changed and one added, it stops, naming each with its line and
# whether it changed or is new, and the command that updates the
# translations; that command then marks the changed entry fuzzy, with its
# old English text beside it, and adds the new one untranslated. Un-marked
# with its old English text still beside it, the changed entry still stops
# the step.
set -u
source=$1
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
skip_without "apt-get install po4a" po4a msgattrib
copy_sources "$source" "$work/src"
page=$work/src/packaging/biaya-warnet.1.in
translations=$work/src/packaging/po/id.po

# translate: the build's step, figures and all, its messages in $work/log.
translate() {
  cmake -DACTION=translate -DPO4A="$(command -v po4a)" -DMSGATTRIB="$(command -v msgattrib)" \
    -DSOURCE_DIR="$work/src" -DWORK="$work/build" -DOUTPUT="$work/page.id" \
    -DBIAYA_MANUAL_DATE=2000-01-02 -DPROJECT_VERSION=9.8.7 -DBIAYA_FIRST_HOUR_CHARGE=111 \
    -DBIAYA_FURTHER_HOUR_RATE=22 -DBIAYA_TWO_FURTHER_HOURS=44 -DBIAYA_THREE_HOURS=155 \
    -P "$work/src/cmake/manual-translation.cmake" > "$work/log" 2>&1
}

if translate; then
  pass
  grep -q '^\.TH BIAYA\\-WARNET 1 2000-01-02 "biaya\\-warnet 9.8.7"' "$work/page.id" && pass ||
    fail "the page's title line is not configured: $(grep '^\.TH' "$work/page.id")"
  grep -q 'Rp\.111 ' "$work/page.id" && grep -q 'Rp\.22\.' "$work/page.id" && pass ||
    fail "the page's tariff is not the figures given"
  left=$(grep -o '@[A-Za-z_]*@' "$work/page.id" | sort -u | tr '\n' ' ')
  [ -z "$left" ] && pass || fail "figures not put in: $left"
else
  cat "$work/log"
  fail "the step fails on the sources as they stand"
fi

# The first line of text under TARIFF, changed; a paragraph before SEE ALSO, added.
changed=$(awk '/^\.SH TARIFF/ { found = 1; next } found && !/^\./ { print NR; exit }' "$page")
[ -n "$changed" ] || { fail "no text under TARIFF in the English page"; finish; exit; }
sed -i "${changed}s/\$/ Indeed./" "$page"
sed -i 's/^\.SH SEE ALSO/.PP\nA paragraph never translated.\n.SH SEE ALSO/' "$page"
added=$(grep -n '^A paragraph never translated\.$' "$page" | cut -d: -f1)
if translate; then
  fail "the step wrote the page from translations of another English page"
else
  cat "$work/log"
  # CMake's message wraps its text, and indents it.
  tr -s ' \n' ' ' < "$work/log" > "$work/said"
  # shellcheck disable=SC2016 # the backquotes are the message's own
  for expected in "(changed): $(sed -n "${changed}p" "$page" | cut -c 1-20)" \
    "(new): A paragraph never translated." \
    'Run `cmake --build build --target update-manual-translation`'; do
    grep -qF -- "$expected" "$work/said" && pass || fail "the step does not say: $expected"
  done
  # po4a gives the line where a paragraph ends: within its few lines.
  for paragraph in "$changed:changed" "$added:new"; do
    line=$(grep -oE "near line [0-9]+ \(${paragraph#*:}\)" "$work/said" | grep -oE ' [0-9]+ ' | tr -d ' ')
    if [ -n "$line" ] && [ "$line" -ge "${paragraph%%:*}" ] && [ "$line" -le $((${paragraph%%:*} + 5)) ]; then
      pass
    else
      fail "the ${paragraph#*:} paragraph, at line ${paragraph%%:*}, is said to be near line ${line:-none}"
    fi
  done
fi

cmake -DACTION=update -DPO4A="$(command -v po4a)" -DMSGATTRIB="$(command -v msgattrib)" \
  -DSOURCE_DIR="$work/src" -DWORK="$work/build" -P "$work/src/cmake/manual-translation.cmake" ||
  fail "the update failed"
msgattrib --only-fuzzy --no-wrap "$translations" > "$work/fuzzy"
grep -q '^#| msgid "The first hour costs' "$work/fuzzy" && grep -q '^msgid "The first hour costs.* Indeed\.' "$work/fuzzy" &&
  pass || fail "the update did not mark the changed paragraph fuzzy beside its old text: $(cat "$work/fuzzy")"
msgattrib --untranslated --no-wrap "$translations" | grep -q '^msgid "A paragraph never translated\."' &&
  pass || fail "the update did not add the new paragraph untranslated"

# The new paragraph translated, and the changed one only un-marked: its
# translation is still of the old English text beside it, and the step
# stops as before, naming it changed. With the old text gone too, it is
# the translator's word, and the step writes the page.
sed -i '/^msgid "A paragraph never translated\."$/{n;s/^msgstr ""$/msgstr "Paragraf yang belum pernah diterjemahkan."/}' "$translations"
sed -i '/^#, fuzzy$/d; s/^#, fuzzy, /#, /' "$translations"
if translate; then
  fail "the step wrote the page from a translation of the paragraph's old text"
else
  tr -s ' \n' ' ' < "$work/log" > "$work/said"
  grep -qF -- "(changed): $(sed -n "${changed}p" "$page" | cut -c 1-20)" "$work/said" && pass ||
    fail "the step does not name the un-marked paragraph changed: $(cat "$work/said")"
  if grep -qF -- "(new)" "$work/said"; then fail "the step names a translated paragraph new"; else pass; fi
fi
sed -i '/^#| /d' "$translations"
translate && pass || fail "the step fails with every paragraph translated: $(cat "$work/log")"
finish

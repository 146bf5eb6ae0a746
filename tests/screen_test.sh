#!/usr/bin/env bash
# screen_test.sh PROGRAM: the operator's screen, as a real terminal (tmux at
# 80x24) shows it: the banner and the prompts, then the bill alone at the
# top of the cleared screen, the cursor at the start of the sixth line and
# the scrollback erased, until a key (a letter, or Up) ends the run with
# the terminal's mode as it was.
set -u
program=$(realpath "$1")
. "$(dirname "$0")/support/checks.sh"
. "$(dirname "$0")/support/texts.sh"
. "$(dirname "$0")/support/tmux.sh"
skip_without "apt-get install tmux" tmux

banner_shows() {
  local line
  while IFS= read -r line; do
    [ -z "$line" ] || shows "$line" || return 1
  done < <(printf '%s' "${text[banner]}" | as_cells)
}

for key in q Up; do
  start_command "'$program'"
  if wait_until banner_shows; then pass; else fail "the banner never showed"; fi
  stop
  bill_alone_on_a_screen_with_history "'$program'" "$key"
done
finish

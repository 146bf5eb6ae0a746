# What the shell tests share (support/checks.sh), for the Windows tests
# that still source it here. Sourced, not run.
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

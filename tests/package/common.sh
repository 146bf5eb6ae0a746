# shellcheck shell=bash
# Shared by the package tests: the checks every shell test shares, the
# answers and total of one ordinary bill, and a copy of the sources to build
# in, so that no test writes into the build folders (or the install
# manifest) of the tree it tests. Sourced, not run.

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
# shellcheck source=../support/texts.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/texts.sh"
sample_bill

# copy_sources SOURCE DESTINATION: the sources without their build folders
# and repository.
copy_sources() {
  mkdir -p "$2"
  tar -C "$1" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$2" -xf -
}

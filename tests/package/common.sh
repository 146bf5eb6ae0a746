# Shared by the package tests: a scratch folder, a failure count, and a
# copy of the sources to build in, so that no test writes into the build
# folders (or the install manifest) of the tree it tests. Sourced, not run.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

# skip_without HINT TOOL...: skips the test, saying what to install, where
# a tool is missing.
skip_without() {
  local hint=$1
  shift
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null 2>&1; then
      echo "SKIP: $tool is not installed ($hint)"
      exit 77
    fi
  done
}

# copy_sources SOURCE DESTINATION: the sources without their build folders
# and repository.
copy_sources() {
  mkdir -p "$2"
  tar -C "$1" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$2" -xf -
}

# run_logged WHAT COMMAND...: runs COMMAND quietly, showing its output only
# when it fails.
run_logged() {
  local what=$1
  shift
  if ! "$@" > "$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: $what"
    exit 1
  fi
}

#!/bin/sh
# Runs a test binary with a temporary folder of its own: tests write scratch
# files under fixed names, and ctest runs them side by side.
dir=$(mktemp -d "${TMPDIR:-/tmp}/qvtest.XXXXXX") || exit 1
TMPDIR="$dir" TEST_TMPDIR="$dir/" "$@"
status=$?
rm -rf "$dir"
exit $status

#!/usr/bin/env bash
# Runs a test program from a folder of its own: a copy of the program (a hard link where the
# file system allows) and of the data/ folder beside it, in a fresh folder under $TMPDIR. For
# tests of files the program keeps beside itself, so that two runs of one build tree at once
# never share them.
#
#   run_in_own_folder.sh PROGRAM [ARGS...]
set -euo pipefail
PROGRAM="$1"
shift
OWN="$(mktemp -d "${TMPDIR:-/tmp}/qv-own-folder.XXXXXX")"
trap 'rm -rf "$OWN"' EXIT
ln "$PROGRAM" "$OWN/" 2> /dev/null || cp "$PROGRAM" "$OWN/"
if [ -d "$(dirname "$PROGRAM")/data" ]; then
  cp -r "$(dirname "$PROGRAM")/data" "$OWN/data"
fi
set +e
"$OWN/$(basename "$PROGRAM")" "$@"

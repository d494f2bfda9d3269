#!/usr/bin/env bash
# Runs the engine's fuzz target for a bounded time over a copy of the seed corpus; prints the
# whole report when it finds a fault.
set -uo pipefail
FUZZER="$1"
SEEDS="$2"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/qv-regex-fuzz.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
cp "$SEEDS"/* "$WORK/corpus/"
(cd "$WORK" && "$FUZZER" -runs=30000 -max_total_time=25 -timeout=30 -rss_limit_mb=2048 -max_len=512 \
  -print_final_stats=1 "$WORK/corpus" > "$WORK/log" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  cat "$WORK/log"
else
  tail -n 6 "$WORK/log"
fi
exit $status

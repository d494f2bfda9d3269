#!/usr/bin/env bash
# Runs the engine's fuzz target over a copy of the seed corpus for a fixed number of inputs
# (QUORVIN_FUZZ_RUNS, 6000 by default), so that a busy machine checks as many as an idle one and
# only takes longer; prints the whole report, with its seed (-seed=N repeats the run), when it
# finds a fault.
set -uo pipefail
FUZZER="$1"
SEEDS="$2"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/qv-regex-fuzz.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
cp "$SEEDS"/* "$WORK/corpus/"
RUNS="${QUORVIN_FUZZ_RUNS:-6000}"
(cd "$WORK" && "$FUZZER" -runs="$RUNS" -timeout=60 -rss_limit_mb=2048 -max_len=512 \
  -print_final_stats=1 "$WORK/corpus" > "$WORK/log" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  cat "$WORK/log"
else
  grep -m1 'Seed:' "$WORK/log" || true
  tail -n 6 "$WORK/log"
  # The count is the assurance: a run that stopped short of it is a failure.
  done_units="$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/log")"
  if [ "${done_units:-0}" -lt "$RUNS" ]; then
    echo "FAIL: $done_units of $RUNS inputs were run"
    status=1
  fi
fi
exit $status

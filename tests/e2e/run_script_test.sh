#!/usr/bin/env bash
# scripts/run as the README gives it, on a demo folder of the test's own: it starts the demo
# server, the program shows the demo table (its screenshot), it prints where the server runs and
# a command that stops it, and it changes no folder it did not make (as root the server's user
# must reach its folder without any folder above it being opened to others).
#
#   run_script_test.sh PROGRAM
set -euo pipefail
PROGRAM="$1"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in xvfb-run psql; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (scripts/setup)"; exit 1; }
done
WORK="$(mktemp -d "${TMPDIR:-/tmp}/quorvin-run.XXXXXX")"
STOP=""
cleanup() {
  [ -n "$STOP" ] && bash -c "$STOP" > /dev/null 2>&1 || true
  # A server that a failing run left behind, wherever it was put.
  local pidfile
  for pidfile in $(find "$WORK" -name postmaster.pid 2> /dev/null); do
    kill -INT "$(head -n1 "$pidfile")" 2> /dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/out" ] && cat "$WORK/out"; exit 1; }

# The owner and mode of a folder and of every folder above it.
modes() {
  local d="$1"
  while :; do
    stat -c '%n %U %a' "$d"
    [ "$d" = / ] && break
    d="$(dirname "$d")"
  done
}
run_demo() { # DEMO_DIR: scripts/run with the test's home, program and screenshot
  env HOME="$WORK/home" QUORVIN_PROGRAM="$PROGRAM" QUORVIN_SCREENSHOT="$WORK/shot.png" \
    ${1:+QUORVIN_DEMO_DIR="$1"} XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
    bash "$ROOT/scripts/run" > "$WORK/out" 2>&1 < /dev/null
}

mkdir -m 700 "$WORK/home"
if [ "$(id -u)" -eq 0 ]; then
  echo "-- as root, a demo folder under a home the server's user cannot enter"
  before="$(modes "$WORK/home")"
  run_demo "$WORK/home/demo" && fail "the script ran a server in a folder postgres cannot reach"
  grep -q "cannot make $WORK/home/demo" "$WORK/out" || fail "the script did not say why"
  [ "$(modes "$WORK/home")" = "$before" ] || fail "folders changed: $(modes "$WORK/home")"
  # A folder of the server's user, reached through the test's own folder.
  chmod 711 "$WORK"
  mkdir "$WORK/pg"
  chown postgres "$WORK/pg"
  DEMO="$WORK/pg/demo"
else
  DEMO="$WORK/home/.local/share/quorvin/demo"
fi

echo "-- the demo in $DEMO"
before="$(modes "$WORK/home"; modes "$WORK/pg" 2> /dev/null || true)"
run_demo "$([ "$(id -u)" -eq 0 ] && echo "$DEMO")" || fail "scripts/run failed"
STOP="$(grep -A1 'Stop it with:' "$WORK/out" | tail -n1 | sed 's/^ *//')"
[ -n "$STOP" ] || fail "no command to stop the server was printed"
grep -q "data in $DEMO/data" "$WORK/out" || fail "the server's place was not printed"
grep -q "^screenshot: $WORK/shot.png" "$WORK/out" || fail "no screenshot"
[ "$(modes "$WORK/home"; modes "$WORK/pg" 2> /dev/null || true)" = "$before" ] ||
  fail "folders changed: $(modes "$WORK/home")"
port="$(cat "$DEMO/port")"
[ "$(psql "host=$DEMO/sock port=$port user=postgres dbname=quorvin_demo" -XAtc \
  "select count(*) > 0 from pg_tables where tablename = '社員'")" = t ] ||
  fail "the demo database has no table 社員"

echo "-- the printed command stops the server"
bash -c "$STOP" > /dev/null 2>&1 || fail "the stop command failed: $STOP"
psql "host=$DEMO/sock port=$port user=postgres dbname=postgres" -XAtc "select 1" > /dev/null 2>&1 &&
  fail "the server still runs after: $STOP"
STOP=""
echo "1 passed, 0 failed"

# Functions to start and stop a private PostgreSQL 15 cluster (sourced by test and run).
#   qv_pg_start DATADIR SOCKETDIR [PORT]  -> sets QV_PG_PORT, QV_PG_CONN
#   qv_pg_stop DATADIR
PG_BIN=/usr/lib/postgresql/15/bin

qv_free_port() {
  python3 - <<'PY' 2>/dev/null || echo $(( (RANDOM % 20000) + 40000 ))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# The server refuses to run as root: as root it runs as `postgres`, otherwise as the caller.
qv_pg_as() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

qv_pg_start() {
  local data="$1" sock="$2" port="${3:-}"
  mkdir -p "$sock"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$sock" "$(dirname "$data")"
  fi
  if [ ! -f "$data/PG_VERSION" ]; then
    qv_pg_as "$PG_BIN/initdb" -D "$data" -E UTF8 --locale=C.UTF-8 -A trust -U postgres > "$sock/initdb.log" 2>&1 \
      || { cat "$sock/initdb.log" >&2; return 1; }
  fi
  # A port found free can be taken by another server before this one binds it: then try another.
  local tries=1 fixed="$port"
  [ -n "$fixed" ] || tries=5
  while :; do
    [ -n "$fixed" ] || port=$(qv_free_port)
    qv_pg_as "$PG_BIN/pg_ctl" -D "$data" -l "$sock/server.log" -w -t 60 \
      -o "-p $port -k $sock -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=off" start > /dev/null \
      && break
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { cat "$sock/server.log" >&2; return 1; }
  done
  QV_PG_PORT="$port"
  QV_PG_CONN="host=$sock port=$port user=postgres dbname=postgres"
}

qv_pg_stop() {
  local data="$1"
  [ -f "$data/postmaster.pid" ] && qv_pg_as "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop > /dev/null 2>&1 || true
}

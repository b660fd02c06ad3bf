#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server's tests and benchmarks.
#   pg_cluster.sh start DIR   initdb and start it in DIR, listening only on a unix socket in DIR
#                             (no TCP, so its trust login reaches no one else); prints its connection string
#   pg_cluster.sh stop DIR    stop it and remove DIR
# PostgreSQL refuses to run as root: as root the cluster belongs to the unprivileged user
# $CORVALE_PG_USER (default nobody) and the commands run through runuser.
set -euo pipefail

say() { printf 'pg_cluster: %s\n' "$*" >&2; }

bin_dir() {
  local d
  d="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] || { say "no PostgreSQL server found under /usr/lib/postgresql (package postgresql)"; exit 1; }
  printf '%s\n' "$d"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "${CORVALE_PG_USER:-nobody}" -- "$@"
  else
    "$@"
  fi
}

cmd="${1:-}"
dir="${2:-}"
[ -n "$dir" ] || { say "usage: pg_cluster.sh start|stop DIR"; exit 2; }

case "$cmd" in
  start)
    bin="$(bin_dir)"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    if [ "$(id -u)" -eq 0 ]; then
      user="${CORVALE_PG_USER:-nobody}"
      chown "$user" "$dir"
      # The owner must reach the folder through every parent.
      p="$dir"
      while [ "$p" != / ]; do
        p="$(dirname "$p")"
        as_owner test -x "$p" || { say "$user cannot enter $p; choose a folder it can reach (e.g. under /tmp)"; exit 1; }
      done
    fi
    chmod 700 "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U corvale --auth=trust --no-sync -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; say "initdb failed"; exit 1; }
    opts="-c listen_addresses= -c unix_socket_directories=$dir -c max_connections=200"
    opts+=" -c shared_buffers=128MB -c fsync=on -c synchronous_commit=on"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "$opts" -w -t 60 start >/dev/null ||
      { cat "$dir/server.log" >&2 || true; say "the cluster did not start"; exit 1; }
    printf "host=%s user=corvale dbname=postgres\n" "$dir"
    ;;
  stop)
    bin="$(bin_dir)"
    if [ -d "$dir/data" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || say "stop failed; see $dir/server.log"
    fi
    rm -rf "$dir"
    ;;
  *)
    say "usage: pg_cluster.sh start|stop DIR"
    exit 2
    ;;
esac

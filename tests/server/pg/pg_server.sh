#!/usr/bin/env bash
# corvale-server on the test cluster ($CORVALE_TEST_PG, a libpq connection string): one database per
# data folder, made afresh the first time a folder is seen and used again when a server restarts on it.
#   pg_server.sh SERVER_BINARY [server flags, with --data-dir DIR]
set -euo pipefail
server="$1"
shift
base="${CORVALE_TEST_PG:?CORVALE_TEST_PG names no PostgreSQL cluster}"
args=("$@")
dir=""
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[$i]}" = --data-dir ] && dir="${args[$((i + 1))]}"
done
[ -n "$dir" ] || { echo "pg_server: no --data-dir" >&2; exit 2; }
mkdir -p "$dir"
if [ ! -f "$dir/pg-database" ]; then
  # A new name each time (dropping costs a checkpoint); the cluster goes away whole after the run.
  db="t_$(printf '%s %s %s' "$dir" "$$" "$(date +%s%N)" | sha1sum | cut -c1-24)"
  psql "$base" -qAt -v ON_ERROR_STOP=1 -c "CREATE DATABASE $db" >/dev/null
  printf '%s\n' "$db" >"$dir/pg-database"
fi
exec "$server" "$@" --pg "$base dbname=$(cat "$dir/pg-database")"

#!/usr/bin/env bash
# A private PostgreSQL cluster for the demo and the tests.
#
#   pg-cluster.sh start STATE   creates a cluster in a new temporary folder, starts
#                               it and writes STATE (a folder) with:
#                                 uri      the postgresql:// URI of its database "korva"
#                                 pgpass   the password file for it (mode 0600)
#                                 data     the path of the cluster's folder
#   pg-cluster.sh stop STATE    stops that cluster and removes its folder and STATE
#
# The server listens on a Unix socket inside the cluster's own folder only (no
# TCP), on a port number no other cluster of this machine uses, so clusters of
# parallel runs never meet. initdb and postgres refuse to run as root: as root
# the cluster belongs to the system user "postgres" (the Debian package's),
# otherwise to the calling user.
set -euo pipefail
cmd=${1:-}; state=${2:-}
if [ -z "$cmd" ] || [ -z "$state" ]; then
  echo "uso: pg-cluster.sh start|stop PASTA_DE_ESTADO" >&2
  exit 2
fi
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL não está instalado (scripts/install-deps.sh)" >&2
  exit 1
fi

owner=$(id -un)
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=postgres --regid=postgres --init-groups -- "$@"; else "$@"; fi
}
[ "$(id -u)" -eq 0 ] && owner=postgres

stop_cluster() {
  local data
  data=$(cat "$state/data" 2>/dev/null || true)
  if [ -n "$data" ] && [ -d "$data/pgdata" ]; then
    as_owner "$bindir/pg_ctl" -D "$data/pgdata" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  # Only a folder this script made is removed.
  case "$data" in /tmp/korva-pg.*) rm -rf -- "$data" ;; esac
  rm -rf -- "$state"
}

case "$cmd" in
stop)
  stop_cluster
  ;;
start)
  [ -e "$state" ] && stop_cluster
  data=$(mktemp -d /tmp/korva-pg.XXXXXXXX)
  mkdir -p "$state"
  chmod 700 "$state"
  echo "$data" > "$state/data"
  # The superuser's password is made here, handed to initdb through a file
  # that is gone before the server starts, and kept only in the password
  # file libpq reads (PGPASSFILE): never on a command line.
  password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  umask 077
  printf '%s\n' "$password" > "$data/pwfile"
  chown -R "$owner" "$data"
  trap 'stop_cluster' ERR
  as_owner "$bindir/initdb" -D "$data/pgdata" -U korva_admin --pwfile="$data/pwfile" \
    --auth-local=scram-sha-256 --auth-host=reject -E UTF8 \
    --lc-collate=C --lc-ctype=pt_BR.UTF-8 --lc-messages=C --lc-monetary=C --lc-numeric=C --lc-time=C \
    >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
  rm -f "$data/pwfile"
  # Ports only name the socket file in the private folder: any number is free there.
  port=$(( 20000 + RANDOM % 20000 ))
  # The stored routines run as a statement per call, each of which frees its
  # scan state at the end; with glibc's default trim threshold a backend can
  # give that memory back to the kernel and fault it in again on every call
  # (5-7 times slower at scale 100). A backend keeps up to 16 MB instead.
  as_owner env GLIBC_TUNABLES=glibc.malloc.trim_threshold=16777216 "$bindir/pg_ctl" -D "$data/pgdata" -w -t 60 -l "$data/server.log" \
    -o "-c listen_addresses='' -c unix_socket_directories='$data' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60 -c shared_buffers=64MB" \
    start >/dev/null || { cat "$data/server.log" >&2; exit 1; }
  printf '%s:%s:*:korva_admin:%s\n' "$data" "$port" "$password" > "$state/pgpass"
  chmod 600 "$state/pgpass"
  PGPASSFILE="$state/pgpass" "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$data" -p "$port" -U korva_admin -d postgres \
    -c "CREATE DATABASE korva" >/dev/null
  echo "postgresql://korva_admin@/korva?host=$data&port=$port" > "$state/uri"
  trap - ERR
  cat "$state/uri"
  ;;
*)
  echo "uso: pg-cluster.sh start|stop PASTA_DE_ESTADO" >&2
  exit 2
  ;;
esac

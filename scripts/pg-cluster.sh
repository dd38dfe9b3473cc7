#!/usr/bin/env bash
# Throwaway PostgreSQL cluster for the tests, on a private socket and port.
#   pg-cluster.sh start DIR [MESSAGES]  -> prints the KV_TEST_PG_* variables to export
#   pg-cluster.sh stop DIR
# MESSAGES: the locale of the server's messages (lc_messages), e.g. zh_CN.UTF-8 for a server that
# answers in Chinese, as one installed on a Chinese system does; C (English) when left out.
# As root the server runs as the unprivileged user "postgres".
set -euo pipefail
cmd="$1"; dir="$2"; messages="${3:-C}"
PGBIN="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$cmd" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    chmod 700 "$dir"
    password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    as_owner bash -c "umask 077; printf '%s\n' '$password' > '$dir/pw'"
    as_owner "$PGBIN/initdb" -D "$dir/data" -U kvtest --pwfile="$dir/pw" -A scram-sha-256 -E UTF8 --locale=C --lc-messages="$messages" >"$dir/initdb.log" 2>&1
    as_owner rm -f "$dir/pw"
    # One user name that no role has goes in without a password, as a server that trusts the
    # operating-system user lets one in: the tests' login as a user the server does not know
    # (kvtest::kUserWithoutRole) meets the server's "role does not exist". Another is turned away by
    # pg_hba.conf itself (common/tests/connection_test.cpp).
    as_owner bash -c "{ echo 'local all kv_no_role_user trust'; echo 'local all kv_refused_user reject'; cat '$dir/data/pg_hba.conf'; } > '$dir/data/pg_hba.new' && mv '$dir/data/pg_hba.new' '$dir/data/pg_hba.conf'"
    as_owner mkdir -p "$dir/sock"
    port=$(( 20000 + RANDOM % 20000 ))
    as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir/sock -p $port -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
    chmod 755 "$dir"
    echo "export KV_TEST_PG_HOST=$dir/sock KV_TEST_PG_PORT=$port KV_TEST_PG_USER=kvtest KV_TEST_PG_PASSWORD=$password"
    ;;
  stop)
    if [ -d "$dir/data" ]; then as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true; fi
    rm -rf "$dir"
    ;;
esac

#!/usr/bin/env bash
# Installs, builds and runs every test: once on SQLite and once on a throwaway PostgreSQL cluster.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"

PGDIR="$(mktemp -d /tmp/kvpg.XXXXXX)"
cleanup() { "$ROOT/scripts/pg-cluster.sh" stop "$PGDIR"; }
trap cleanup EXIT
eval "$("$ROOT/scripts/pg-cluster.sh" start "$PGDIR")"
export KV_REQUIRE_PG=1 QT_QPA_PLATFORM=offscreen

cd "$BUILD"
ctest --output-on-failure -j "${KV_JOBS:-$(nproc)}" --timeout 900 "$@"

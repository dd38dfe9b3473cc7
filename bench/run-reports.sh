#!/usr/bin/env bash
# Builds and runs report_bench on SQLite and on a throwaway PostgreSQL cluster (scripts/pg-cluster.sh),
# which it starts on a private socket and stops afterwards. Extra arguments go to report_bench.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KV_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DKV_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "${KV_JOBS:-$(nproc)}" --target report_bench
PGDIR="$(mktemp -d /tmp/kvbench.XXXXXX)"
cleanup() { "$ROOT/scripts/pg-cluster.sh" stop "$PGDIR"; }
trap cleanup EXIT
eval "$("$ROOT/scripts/pg-cluster.sh" start "$PGDIR")"
"$BUILD/bin/report_bench" --pg "$@"

#!/usr/bin/env bash
# Installs, builds the two programs (and the template account sets they need, not the tests), creates
# the demo account set once (embedded engine) and starts the main program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
KV_TARGETS="Vusk KvStockManage kvdemo" "$ROOT/scripts/build.sh"
"$BUILD/bin/kvdemo"
exec "$BUILD/bin/Vusk"

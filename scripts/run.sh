#!/usr/bin/env bash
# Installs, builds, creates the demo account set once (embedded engine) and starts the main program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
"$BUILD/bin/kvdemo"
exec "$BUILD/bin/Vusk"

#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info, warnings as errors). Extra arguments go to
# the configure step (the test command builds its sanitizer copy with -DKV_SANITIZE=ON). KV_TARGETS
# names the targets to build (with what they need); unset, everything is built, the tests included.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KV_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DKV_WERROR=ON "$@" >/dev/null
TARGETS=()
if [ -n "${KV_TARGETS:-}" ]; then
  read -r -a names <<<"$KV_TARGETS"
  TARGETS=(--target "${names[@]}")
fi
cmake --build "$BUILD" -j "${KV_JOBS:-$(nproc)}" "${TARGETS[@]}"

#!/usr/bin/env bash
# Installs, builds and runs every test: once on SQLite and once on a throwaway PostgreSQL cluster, and those
# that read a server's refusals once more on a cluster whose messages are Chinese. Then the same suite
# again (not the Chinese run) from a second build (build-asan) under AddressSanitizer with LeakSanitizer
# and UndefinedBehaviorSanitizer; any finding fails its test. KV_SANITIZE=0 leaves the second run out.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KV_BUILD_DIR:-$ROOT/build}"
ASAN_BUILD="${KV_ASAN_BUILD_DIR:-$ROOT/build-asan}"
SANITIZE="${KV_SANITIZE:-1}"
unset KV_TARGETS  # every target, the tests included
JOBS="${KV_JOBS:-$(nproc)}"
# Sanitized tests run several times slower; fewer at once keep the PostgreSQL tests that open many
# sessions within the connection time-out.
ASAN_JOBS="${KV_ASAN_JOBS:-$((JOBS > 8 ? 8 : JOBS))}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
if [ "$SANITIZE" != 0 ]; then
  KV_BUILD_DIR="$ASAN_BUILD" "$ROOT/scripts/build.sh" -DKV_SANITIZE=ON
fi

# Two clusters: one whose messages are English, for every test, and one whose messages are Chinese, as a
# server installed on a Chinese system speaks, for the tests that read what a server refuses (label
# pgchinese, kv_add_test's REFUSALS).
PGDIR="$(mktemp -d /tmp/kvpg.XXXXXX)"
PGDIR_ZH="$(mktemp -d /tmp/kvpgzh.XXXXXX)"
cleanup() {
  "$ROOT/scripts/pg-cluster.sh" stop "$PGDIR"
  "$ROOT/scripts/pg-cluster.sh" stop "$PGDIR_ZH"
}
trap cleanup EXIT
eval "$("$ROOT/scripts/pg-cluster.sh" start "$PGDIR")"
CHINESE_SERVER="$("$ROOT/scripts/pg-cluster.sh" start "$PGDIR_ZH" zh_CN.UTF-8)"
export KV_REQUIRE_PG=1 QT_QPA_PLATFORM=offscreen

status=0
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 900 "$@") || status=$?
echo "== the tests that read a server's refusals, against a server whose messages are Chinese"
(eval "$CHINESE_SERVER" && cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 900 -L pgchinese "$@") ||
  status=$?
if [ "$SANITIZE" != 0 ]; then
  echo "== the same tests under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer"
  (cd "$ASAN_BUILD" &&
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:check_initialization_order=1" \
    LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --output-on-failure -j "$ASAN_JOBS" --timeout 900 "$@") || status=$?
fi
exit "$status"

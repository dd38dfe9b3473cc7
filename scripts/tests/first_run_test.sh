#!/usr/bin/env bash
# The first run (run.sh) builds the two programs and what they need (the template account sets, the
# demo maker, the helper that reads .xls files for the import), not the test programs; the test command (test.sh) still builds everything.
# Usage: first_run_test.sh SOURCE_DIR
set -euo pipefail
SRC="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The scripts under test, beside stand-ins for installing, building, the database cluster and ctest
# that record what they were asked to do.
root="$work/root"
mkdir -p "$root/scripts" "$work/bin" "$work/build/bin"
cp "$SRC/scripts/run.sh" "$SRC/scripts/test.sh" "$root/scripts/"
stub() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
  chmod +x "$1"
}
stub "$root/scripts/install-deps.sh" 'exit 0'
stub "$root/scripts/build.sh" "echo \"\${KV_TARGETS-<every target>}\" >>'$work/built'"
# the clusters' folders that test.sh makes go with their stop, as the real script removes them
stub "$root/scripts/pg-cluster.sh" '[ "$1" = stop ] && rm -rf "$2"; echo true'
stub "$work/bin/ctest" 'exit 0'
stub "$work/build/bin/kvdemo" 'exit 0'
stub "$work/build/bin/Vusk" 'exit 0'

KV_BUILD_DIR="$work/build" KV_TARGETS="" "$root/scripts/run.sh" || fail "run.sh did not finish"
targets="$(cat "$work/built")"
[ "$targets" != "<every target>" ] && [ -n "$targets" ] || fail "run.sh builds every target"
rm -f "$work/built"
PATH="$work/bin:$PATH" KV_BUILD_DIR="$work/build" KV_SANITIZE=0 KV_TARGETS="Vusk" "$root/scripts/test.sh" ||
  fail "test.sh did not finish"
[ "$(cat "$work/built")" = "<every target>" ] || fail "test.sh builds only $(cat "$work/built")"

# What those targets pull in, in a fresh configuration of the source.
cmake -S "$SRC" -B "$work/fresh" -G Ninja >/dev/null
read -r -a names <<<"$targets"
inputs="$(ninja -C "$work/fresh" -t inputs "${names[@]}")"
for program in Vusk KvStockManage; do
  grep -qx "$program" <<<"$(printf '%s\n' "${names[@]}")" || fail "run.sh does not build $program"
done
# each program's file starts the program proper beside it (ui/programstart.cpp)
for needed in stockmanage/accountset_templates bin/mktemplate bin/kvdemo bin/Vusk.bin bin/KvStockManage.bin; do
  grep -qx "$needed" <<<"$inputs" || fail "run.sh does not build $needed"
done
extra="$(grep -E '^bin/' <<<"$inputs" | grep -vxE 'bin/(Vusk\.bin|KvStockManage\.bin|kvdemo|mktemplate|kvrelNew\.kv|kvrelYS\.kv|kvxlsreader)' || true)"
[ -z "$extra" ] || fail "run.sh also builds: $extra"
if grep -qE '(^|/)(tests|testsupport)/' <<<"$inputs"; then
  fail "run.sh builds test code: $(grep -E '(^|/)(tests|testsupport)/' <<<"$inputs" | head -3)"
fi
echo "first run builds: ${names[*]}"

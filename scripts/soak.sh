#!/bin/bash
# Runs the Wine test suite (or the part a ctest pattern names) N times while a
# busy loop per core keeps every core loaded, and lists each case that failed
# at least once with its count. A case that fails only under load is a race of
# the product or of the test: find its cause, never retry it away.
#
#   scripts/soak.sh N [PATTERN]   PATTERN: a ctest -R pattern (default: every test)
#
# Runs the test build of this machine (kova_test_arch) as it is: build it first.
# KOVA_JOBS tests run at once (as test.sh runs them); KOVA_SOAK_LOAD busy loops
# (default one per core) run beside them at nice KOVA_SOAK_NICE (default 0).
# Each run's ctest log is kept in <build>/soak/run-K.log. Exits non-zero when a
# case failed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
kova_suite_locale

runs="${1:?usage: scripts/soak.sh N [ctest -R pattern]}"
pattern="${2:-}"
arch="$(kova_test_arch)"
dir="$KOVA_BUILD/$arch"
[ -f "$dir/CTestTestfile.cmake" ] || { echo "soak: build the $arch tests first ($dir)" >&2; exit 2; }
logs="$dir/soak"
rm -rf "$logs"
mkdir -p "$logs"

load=()
tests=""
stop_load() {
  local pid
  # A run cut short takes its tests with it, not only the load.
  [ -n "$tests" ] && kill "$tests" 2>/dev/null || true
  for pid in "${load[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${load[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  load=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for _ in $(seq "${KOVA_SOAK_LOAD:-$(nproc)}"); do
  nice -n "${KOVA_SOAK_NICE:-0}" bash -c 'while :; do :; done' &
  load+=("$!")
done

filter=()
[ -n "$pattern" ] && filter=(-R "$pattern")
declare -A failed=()
start=$SECONDS
for run in $(seq "$runs"); do
  log="$logs/run-$run.log"
  # In the background and waited for, so that an interrupt stops it at once.
  (cd "$dir" && exec ctest -j "$KOVA_JOBS" --output-on-failure "${filter[@]}") >"$log" 2>&1 &
  tests=$!
  wait "$tests" || true
  tests=""
  # ctest's closing list: "  123 - name (Failed)" under "The following tests FAILED:".
  names="$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]\{1,\} - \(.*\) (.*)[[:space:]]*$/\1/p' "$log")"
  summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)"
  [ -n "$summary" ] || summary="no ctest summary (see $log)"
  echo "run $run of $runs ($((SECONDS - start)) s): $summary"
  # A run that ended without its summary (a hang past every bound) counts too.
  grep -qE '^[0-9]+% tests passed' "$log" || failed["(a run without ctest's summary)"]=$((${failed["(a run without ctest's summary)"]:-0} + 1))
  while IFS= read -r name; do
    [ -n "$name" ] && failed["$name"]=$((${failed["$name"]:-0} + 1))
  done <<<"$names"
done
stop_load

echo "== soak: $runs runs of ${pattern:-the whole $arch suite} beside ${KOVA_SOAK_LOAD:-$(nproc)} busy loops, $((SECONDS - start)) s"
if [ "${#failed[@]}" -eq 0 ]; then
  echo "no case failed"
  exit 0
fi
for name in "${!failed[@]}"; do
  echo "${failed[$name]} of $runs: $name"
done | sort -t: -k1,1nr
exit 1

#!/bin/bash
# Bounded fuzz runs of every libFuzzer target of the native build (AddressSanitizer
# and UBSan on). Not part of test.sh, whose CTest pass runs each target for a few
# seconds only.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   default 60 seconds each, every target
#
# KOVA_FUZZ_JOBS targets run at once (default 1; the machine is shared).
#
# Each target's dictionary, seed folders and input length come from the
# fuzz/<target>.conf that kova_fuzz_target writes. Corpora grow in
# build/native/fuzz-corpus/<target>; a finding leaves its input in
# build/native/fuzz-crashes/ and makes the script exit non-zero. The last lines
# give each target's executions per second and coverage features.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

seconds="${1:-60}"
shift || true
kova_build_native >/dev/null

native="$KOVA_BUILD/native"
fuzz_bin="$native/bin/fuzz"
crashes="$native/fuzz-crashes"
mkdir -p "$crashes"
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for conf in "$native"/fuzz/*.conf; do
    [ -e "$conf" ] && targets+=("$(basename "$conf" .conf)")
  done
fi
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz: no targets (native build without clang or KOVA_FUZZ=OFF)"; exit 1; }

jobs="${KOVA_FUZZ_JOBS:-1}"
results="$native/fuzz-results"
rm -rf "$results"
mkdir -p "$results"

# One target's run; its summary line goes to fuzz-results/<target>.
run_target() {
  local target="$1" max_len=16384 dict="" seeds=()
  # shellcheck disable=SC1090
  source "$native/fuzz/$target.conf"
  local corpus="$native/fuzz-corpus/$target"
  local log="$native/fuzz-$target.log"
  mkdir -p "$corpus"
  local args=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix="$crashes/$target-")
  [ -n "$dict" ] && args+=(-dict="$dict")
  echo "== $target for ${seconds}s"
  if ! "$fuzz_bin/$target" "${args[@]}" "$corpus" "${seeds[@]}" 2>"$log"; then
    echo "fuzz: $target FAILED; see $log and $crashes/$target-*"
    tail -n 30 "$log"
    echo "$target: FAILED" >"$results/$target"
    return 1
  fi
  # libFuzzer's last words: "Done N runs in S second(s)", and its last status line.
  local runs secs ft cov
  read -r runs secs < <(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$log" | tail -n 1) || true
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | tr -dc 0-9)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | tr -dc 0-9)
  echo "$target: $((${runs:-0} / (${secs:-0} > 0 ? secs : 1))) exec/s, cov $cov, features $ft," \
    "corpus $(find "$corpus" -type f | wc -l) files" >"$results/$target"
}

status=0
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || status=1
  done
  run_target "$target" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do
  wait -n || status=1
done
echo "== summary (${seconds}s each)"
for target in "${targets[@]}"; do
  cat "$results/$target" 2>/dev/null || { echo "$target: no result"; status=1; }
done
exit $status

#!/bin/bash
# Bounded fuzz runs of every libFuzzer target of the native build (AddressSanitizer
# and UBSan on). Not part of test.sh, which runs each target for a few seconds only.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   default 60 seconds each, every target
#
# Corpora grow in build/native/fuzz-corpus/<target>; a crash leaves its input in
# build/native/fuzz-crashes/ and makes the script exit non-zero.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

seconds="${1:-60}"
shift || true
kova_build_native >/dev/null

fuzz_bin="$KOVA_BUILD/native/bin/fuzz"
crashes="$KOVA_BUILD/native/fuzz-crashes"
mkdir -p "$crashes"
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for exe in "$fuzz_bin"/*; do
    [ -x "$exe" ] && targets+=("$(basename "$exe")")
  done
fi
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz: no targets (native build without clang or KOVA_FUZZ=OFF)"; exit 1; }

# Dictionaries sit beside the targets' sources.
dictionary() {
  case "$1" in
    fuzz_markup) echo "$KOVA_ROOT/skins/fuzz/markup.dict" ;;
    fuzz_xmcd) echo "$KOVA_ROOT/tools/disc/fuzz/xmcd.dict" ;;
    fuzz_zip_directory) echo "$KOVA_ROOT/tools/zip/fuzz/zip.dict" ;;
  esac
}

# Seed inputs, read beside the growing corpus.
seeds() {
  case "$1" in
    fuzz_zip_directory) echo "$KOVA_ROOT/tools/zip/fuzz/seeds" ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  corpus="$KOVA_BUILD/native/fuzz-corpus/$target"
  mkdir -p "$corpus"
  args=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$crashes/$target-")
  dict="$(dictionary "$target")"
  [ -n "$dict" ] && args+=(-dict="$dict")
  seed="$(seeds "$target")"
  echo "== $target for ${seconds}s"
  if ! "$fuzz_bin/$target" "${args[@]}" "$corpus" ${seed:+"$seed"} 2>"$KOVA_BUILD/native/fuzz-$target.log"; then
    echo "fuzz: $target FAILED; see $KOVA_BUILD/native/fuzz-$target.log"
    tail -n 30 "$KOVA_BUILD/native/fuzz-$target.log"
    status=1
  else
    grep -E 'stat::(number_of_executed_units|new_units_added)|cov:' "$KOVA_BUILD/native/fuzz-$target.log" | tail -n 3
  fi
done
exit $status

#!/bin/bash
# Sets up the machine (as root), builds Kova with its dependencies and runs every
# test: the Windows build under Wine, the portable cores natively under
# AddressSanitizer and UBSan. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$KOVA_ROOT/scripts/setup.sh"
test_arch="$(kova_test_arch)"
bash "$KOVA_ROOT/scripts/build-deps.sh" i686
[ "$test_arch" = i686 ] || bash "$KOVA_ROOT/scripts/build-deps.sh" "$test_arch"
mkdir -p "$KOVA_BUILD"

echo "== building the program (i686)"
if [ "$test_arch" = i686 ]; then
  kova_build_windows i686 ON
else
  kova_build_windows i686 OFF
  echo "== this machine runs no 32-bit code: building the tests for $test_arch"
  kova_build_windows "$test_arch" ON
fi
echo "== building the portable cores natively (sanitizers)"
kova_build_native

status=0
echo "== tests under Wine ($test_arch)"
# kova-wine runs a program again when Wine ended it before it wrote a byte;
# each such restart is listed here.
export KOVA_WINE_RESTART_LOG="$KOVA_BUILD/$test_arch/wine-restarts.log"
rm -f "$KOVA_WINE_RESTART_LOG"
(cd "$KOVA_BUILD/$test_arch" && ctest -j "$KOVA_JOBS" --output-on-failure) || status=1
if [ -s "$KOVA_WINE_RESTART_LOG" ]; then
  echo "== programs Wine ended before their first line, run again:"
  cat "$KOVA_WINE_RESTART_LOG"
fi
echo "== portable cores, native with sanitizers"
(cd "$KOVA_BUILD/native" && ctest -j "$KOVA_JOBS" --output-on-failure) || status=1
exit $status

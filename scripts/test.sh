#!/bin/bash
# Sets up the machine (as root), builds Kova with its dependencies and runs every
# test: the Windows build under Wine, the portable cores natively under
# AddressSanitizer and UBSan. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$KOVA_ROOT/scripts/setup.sh"
test_arch="$(kova_test_arch)"
# A machine without 32-bit code needs the dependencies for both architectures:
# their configure scripts are mostly serial, so both run at once.
if [ "$test_arch" = i686 ]; then
  bash "$KOVA_ROOT/scripts/build-deps.sh" i686
else
  bash "$KOVA_ROOT/scripts/build-deps.sh" i686 &
  deps_i686=$!
  deps_status=0
  bash "$KOVA_ROOT/scripts/build-deps.sh" "$test_arch" || deps_status=1
  wait "$deps_i686" || deps_status=1
  [ "$deps_status" = 0 ] || exit 1
fi
mkdir -p "$KOVA_BUILD"

# Each step says when it starts, in seconds from the start, so that a slow CI
# run shows where its time went.
phase() { echo "== $* (at $SECONDS s)"; }

# The settings of each build folder come from kova_windows_settings (env.sh).
phase "building the program (i686)"
kova_build_windows i686 ON
if [ "$test_arch" != i686 ]; then
  phase "this machine runs no 32-bit code: building the tests for $test_arch"
  kova_build_windows "$test_arch" ON
fi
phase "building the portable cores natively (sanitizers)"
kova_build_native

status=0
phase "tests under Wine ($test_arch)"
# kova-wine runs a program again when Wine ended it before it wrote a byte;
# each such restart is listed here.
export KOVA_WINE_RESTART_LOG="$KOVA_BUILD/$test_arch/wine-restarts.log"
rm -f "$KOVA_WINE_RESTART_LOG"
(cd "$KOVA_BUILD/$test_arch" && ctest -j "$KOVA_JOBS" --output-on-failure) || status=1
if [ -s "$KOVA_WINE_RESTART_LOG" ]; then
  echo "== programs Wine ended before their first line, run again:"
  cat "$KOVA_WINE_RESTART_LOG"
fi
# The 32-bit product's own run: the test programs of cmake/KovaI686.cmake,
# built for i686 (where the suite above ran them for i686 already, natively,
# they run once more here for this summary). Its prefix is made before, outside
# the session fixture's bound: under the emulator that takes a minute.
phase "tests of the 32-bit product (i686)"
i686_only=()
[ "$test_arch" = i686 ] && i686_only=(-L i686)
export KOVA_WINE_RESTART_LOG="$KOVA_BUILD/i686/wine-restarts.log"
rm -f "$KOVA_WINE_RESTART_LOG"
"$KOVA_ROOT/scripts/kova-wine" --start || status=1
(cd "$KOVA_BUILD/i686" && ctest -j "$KOVA_JOBS" --output-on-failure "${i686_only[@]}") || status=1
if [ -s "$KOVA_WINE_RESTART_LOG" ]; then
  echo "== programs Wine ended before their first line, run again (i686):"
  cat "$KOVA_WINE_RESTART_LOG"
fi
phase "portable cores, native with sanitizers"
(cd "$KOVA_BUILD/native" && ctest -j "$KOVA_JOBS" --output-on-failure) || status=1
phase "done"
exit $status

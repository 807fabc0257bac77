#!/bin/bash
# Sets up the machine (as root), builds Kova with its dependencies and runs every
# test: the Windows build under Wine, the portable cores natively under
# AddressSanitizer and UBSan. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
kova_suite_locale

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

# What runs beside a step, with its output kept for after it: the cores are
# left idle while Wine starts programs and windows wait for each other.
background_jobs=()
stop_background() {
  local pid
  for pid in "${background_jobs[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_background EXIT
beside() {
  local log="$1"
  shift
  ("$@") >"$log" 2>&1 &
  background_jobs+=("$!")
  last_job=$!
}
# At a lower priority, for what runs beside Wine tests: their waits are
# bounded in time, a build's are not.
lower_priority() {
  renice -n 10 -p "$BASHPID" >/dev/null
  "$@"
}
# Waits for a job started by beside and prints its output; its status.
after() {
  local pid="$1" log="$2" rc=0
  wait "$pid" || rc=$?
  cat "$log"
  return $rc
}

# The Wine prefixes are made while Kova builds: a first start of Wine is
# mostly waiting, under the emulator a minute of it. The session each test
# run starts then finds its prefix ready.
wine_flags=()
[ "$test_arch" != i686 ] && wine_flags=(--win64)
beside "$KOVA_BUILD/prefix-$test_arch.log" "$KOVA_ROOT/scripts/kova-wine" "${wine_flags[@]}" --prepare
prefix_test=$last_job
prefix_i686=""
if [ "$test_arch" != i686 ]; then
  beside "$KOVA_BUILD/prefix-i686.log" "$KOVA_ROOT/scripts/kova-wine" --prepare
  prefix_i686=$last_job
fi

# The settings of each build folder come from kova_windows_settings (env.sh).
phase "building the program (i686)"
kova_build_windows i686 ON
status=0

# The 32-bit product's own run where the suite runs another build: the test
# programs of cmake/KovaI686.cmake, built for i686. Its session is started
# before, outside the session fixture's bound: under the emulator that takes
# a while. Where the suite runs for i686 (natively), it has run them already.
run_i686_tests() {
  local rc=0
  export KOVA_WINE_RESTART_LOG="$KOVA_BUILD/i686/wine-restarts.log"
  rm -f "$KOVA_WINE_RESTART_LOG"
  "$KOVA_ROOT/scripts/kova-wine" --start || rc=1
  (cd "$KOVA_BUILD/i686" && ctest -j "$KOVA_JOBS" --output-on-failure) || rc=1
  if [ -s "$KOVA_WINE_RESTART_LOG" ]; then
    echo "== programs Wine ended before their first line, run again (i686):"
    cat "$KOVA_WINE_RESTART_LOG"
  fi
  return $rc
}

i686_tests=""
if [ "$test_arch" != i686 ]; then
  # Under the emulator the 32-bit tests leave the cores idle for long
  # stretches (programs that wait for each other's windows, the cases that
  # run alone): the x86_64 test build, at a lower priority, takes what they
  # leave, where run one after the other a core stood idle for minutes.
  after "$prefix_i686" "$KOVA_BUILD/prefix-i686.log" || true
  phase "this machine runs no 32-bit code: the tests of the 32-bit product (i686) under the emulator; beside them, the tests built for $test_arch"
  beside "$KOVA_BUILD/i686-tests.log" run_i686_tests
  i686_tests=$last_job
  built=1
  (lower_priority kova_build_windows "$test_arch" ON) || built=0
  phase "the tests of the 32-bit product (i686)"
  after "$i686_tests" "$KOVA_BUILD/i686-tests.log" || status=1
  # As where the build runs alone: a failed build ends the run, with the
  # 32-bit tests' outcome printed above.
  [ "$built" = 1 ] || { echo "== the tests for $test_arch did not build"; exit 1; }
fi
# A prefix that could not be made is made again, with its error, by the
# session the tests start.
after "$prefix_test" "$KOVA_BUILD/prefix-$test_arch.log" || true
# The native build and then its tests, beside the Wine suite at a lower
# priority: they fill what the suite leaves, its cases that run alone above all.
phase "tests under Wine ($test_arch); beside them, the portable cores built natively and tested (sanitizers)"
native_build_and_test() {
  kova_build_native && (cd "$KOVA_BUILD/native" && ctest -j "$KOVA_JOBS" --output-on-failure)
}
beside "$KOVA_BUILD/native.log" lower_priority native_build_and_test
native=$last_job
# kova-wine runs a program again when Wine ended it before it wrote a byte;
# each such restart is listed here.
export KOVA_WINE_RESTART_LOG="$KOVA_BUILD/$test_arch/wine-restarts.log"
rm -f "$KOVA_WINE_RESTART_LOG"
(cd "$KOVA_BUILD/$test_arch" && ctest -j "$KOVA_JOBS" --output-on-failure) || status=1
if [ -s "$KOVA_WINE_RESTART_LOG" ]; then
  echo "== programs Wine ended before their first line, run again:"
  cat "$KOVA_WINE_RESTART_LOG"
fi
# A second run of the same programs on the same build would only repeat the
# suite's answer.
if [ "$test_arch" = i686 ]; then
  phase "tests of the 32-bit product (i686): the suite above, which ran on it"
fi
phase "the portable cores' native build and tests (sanitizers)"
after "$native" "$KOVA_BUILD/native.log" || status=1
phase "done"
exit $status

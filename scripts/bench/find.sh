#!/bin/bash
# Find on the real frame over 10,000 matching files in 20 folders: the time
# to list them all, the longest the dialog took to answer another thread's
# message meanwhile, and the time from "&Stop" pressed halfway to the
# search's end. Goals: under 10 s, 100 ms and 100 ms on the build we ship.
#   scripts/bench/find.sh   (KOVA_TEST_ARCH=i686 for the 32-bit build)
# Builds the test program first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows_targets "$arch" app_find_files_test >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
"$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/app_find_files_test.exe" \
  --gtest_also_run_disabled_tests --gtest_filter='FindBench.*' | tr -d '\r' | grep -E '^(find bench|  |\[  (FAILED|     OK))'

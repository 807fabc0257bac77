#!/bin/bash
# The owner-drawn list against the plain system list view under Wine: 10,000
# four-column rows added (three times each, in turn; the medians), then sorted
# by each column type; prints both and the
# ratio (goal: at most 1.5). Builds the benchmark first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows_targets "$arch" uilib_list_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/uilib_list_bench.exe"

#!/bin/bash
# The shell file list filling a folder of 10,000 files under Wine, without a
# pattern, with "*.mp3" and with the media filter, against a bare
# EnumObjects/GetAttributesOf walk of the same folder and against a plain
# sorted list view of it. Each fill runs between two turns of the floor and
# is weighed against their mean; prints, over the rounds (the first argument,
# 41 by default), each fill's median ratio, its quartiles and the median's
# 95% interval, and whether that lies within the goal of at most 1.05 to the
# sorted floor. Builds the benchmark first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows_targets "$arch" uilib_shelllist_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/uilib_shelllist_bench.exe" "$@"

#!/bin/bash
# Long libFuzzer runs of the VOB plug-in's frame decoder and demultiplexer (native
# clang build, ASan and UBSan), seeded with pieces of the test media.
#
#   scripts/bench/vob-fuzz.sh [SECONDS per target, default 300]
set -eu
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-300}"
# shellcheck source=../env.sh
source "$root/scripts/env.sh"
kova_build_native >/dev/null
bin="$KOVA_BUILD/native/bin"
media="$KOVA_BUILD/native/fixtures/vob"
work="$KOVA_BUILD/fuzz/vob"
mkdir -p "$work/frame" "$work/demux"
for f in stereo l51_cpl l21 mono; do
  [ -f "$media/$f.ac3" ] && head -c 1792 "$media/$f.ac3" | tail -c 1024 >"$work/frame/seed-$f"
done
for f in two_tracks.vob mpeg1.mpg; do
  [ -f "$media/$f" ] && head -c 8192 "$media/$f" >"$work/demux/seed-$f"
done
"$bin/vob_fuzz_frame" -max_total_time="$seconds" -max_len=4000 "$work/frame"
"$bin/vob_fuzz_demux" -max_total_time="$seconds" -max_len=10000 "$work/demux"
echo "no crash in $seconds s per target"

#!/bin/bash
# Cuts the fuzzers' seeds out of the test media: one AC-3 frame from inside each
# of a few raw streams, and the first packs of the program streams.
#
#   make_seeds.sh FIXTURES FRAME_SEEDS DEMUX_SEEDS
set -eu
media="$1" frame="$2" demux="$3"
mkdir -p "$frame" "$demux"
for f in stereo l51_cpl l21 mono; do
  [ -f "$media/$f.ac3" ] && head -c 1792 "$media/$f.ac3" | tail -c 1024 >"$frame/$f"
done
for f in two_tracks.vob mpeg1.mpg; do
  [ -f "$media/$f" ] && head -c 8192 "$media/$f" >"$demux/$f"
done
exit 0

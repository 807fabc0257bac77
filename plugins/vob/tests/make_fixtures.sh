#!/bin/bash
# Makes the VOB plug-in's test media with Debian's ffmpeg: raw AC-3 in every channel
# layout the encoder offers, at the three sample rates and several bit rates, with
# ffmpeg's own decode of each (every channel, dynamic range compression off) as the
# reference; and program streams (DVD VOB, MPEG-1) that carry one of those AC-3
# files as substream 0x80 beside a second AC-3 track and a DTS track.
#
#   make_fixtures.sh OUTDIR
set -eu
out="$1"
mkdir -p "$out"
# The media depend only on this script and the ffmpeg that makes them: a
# machine makes them once for all its build folders (about 40 ffmpeg runs).
key="$(cat "$0" <(ffmpeg -version 2>/dev/null | head -n 1) | md5sum | cut -c1-12)"
cache="${KOVA_FIXTURE_CACHE:-$HOME/.cache/kova/fixtures}/vob-$key"
if [ -f "$cache/stamp" ]; then
  cp -a "$cache/." "$out/"
  exit 0
fi
store() {
  local tmp
  mkdir -p "$(dirname "$cache")"
  tmp="$(mktemp -d "$cache.XXXXXX")"
  cp -a "$out/." "$tmp/"
  # Another build folder that made them at the same time stored them first.
  mv -T "$tmp" "$cache" 2>/dev/null || rm -rf "$tmp"
}
cd "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# name  channel-layout  rate  bit-rate  extra encoder options
# Each channel carries its own tone so that a channel sent to the wrong side shows.
while read -r name layout rate kbps opts; do
  [ -n "$name" ] || continue
  n=$(ffprobe -v error -f lavfi -i "anullsrc=cl=$layout" -show_entries stream=channels -of csv=p=0)
  expr=""
  for ((i = 0; i < n; i++)); do
    f=$((330 + 170 * i))
    # Bursts make the encoder's exponents and bit allocation move.
    term="0.35*sin(2*PI*$f*t)*(0.6+0.4*sin(2*PI*1.5*t+$i))"
    expr="${expr:+$expr|}$term"
  done
  # shellcheck disable=SC2086
  ff -f lavfi -i "aevalsrc=$expr:c=$layout:s=$rate:d=2" -c:a ac3 -b:a "${kbps}k" $opts "$name.ac3"
  ff -drc_scale 0 -i "$name.ac3" -f f32le -c:a pcm_f32le "$name.ref.f32"
done <<'LAYOUTS'
mono        mono        48000  96
stereo      stereo      48000  192
stereo_lo   stereo      48000  96   -channel_coupling 1
stereo_441  stereo      44100  192
stereo_32   stereo      32000  128
l21         2.1         48000  192
l30         3.0         48000  256
l30back     3.0(back)   48000  256
l31         3.1         48000  320
l40         4.0         48000  320
quad        quad        48000  320
l50         5.0         48000  384
l51         5.1         48000  448
l51_cpl     5.1         48000  384  -channel_coupling 1
l51_441     5.1(side)   44100  448
l51_32      5.1         32000  384
LAYOUTS

# A square wave at full scale: the decoded overshoot goes past the 16-bit range.
ff -f lavfi -i "aevalsrc=if(lt(mod(t*220\\,1)\\,0.5)\\,0.999\\,-0.999):c=stereo:s=48000:d=1" \
   -c:a ac3 -b:a 640k clip.ac3
ff -drc_scale 0 -i clip.ac3 -f f32le -c:a pcm_f32le clip.ref.f32

# Program streams around stereo.ac3 (track 0x80) with a 5.1 AC-3 track and a DTS
# track behind it, and a small picture so that packets interleave as on a DVD.
vob_with_tracks() {  # extra options for the third audio track
  ff -f lavfi -i "testsrc=size=64x48:rate=25:d=2" -i stereo.ac3 -i l51.ac3 \
     -f lavfi -i "sine=frequency=500:sample_rate=48000:d=2" \
     -map 0:v -map 1:a -map 2:a -map 3:a -c:v mpeg2video -b:v 200k -c:a:0 copy -c:a:1 copy \
     "$@" -f vob two_tracks.vob
}
# An ffmpeg without the DTS encoder gets an MPEG audio track there instead.
vob_with_tracks -c:a:2 dca -strict -2 -ac:a:2 2 || vob_with_tracks -c:a:2 mp2
ff -f lavfi -i "testsrc=size=64x48:rate=25:d=2" -i stereo.ac3 \
   -map 0:v -map 1:a -c:v mpeg1video -b:v 200k -c:a copy -f mpeg mpeg1.mpg
echo ok >stamp
store

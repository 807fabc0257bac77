#!/bin/bash
# Skin graphics under Wine, on the shipped build's flags: the window region of
# a 1024 x 768 mask made in one call beside one CombineRgn per run, the redraw
# of a 200 x 40 reveal slider (goal: well under 5 ms) and of a 500 x 500 one
# (the size a theme may well give it), and the palette quantiser on a 256 x 256 photo-like picture beside netpbm's median cut
# (pnmcolormap plus pnmremap) in the same run: time (goal under 100 ms) and the
# mean colour error of both (goal: ours at most twice theirs).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows_targets "$arch" skins_gfx_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
bench="$KOVA_BUILD/$arch/bin/skins_gfx_bench.exe"
"$KOVA_ROOT/scripts/kova-wine" $flag "$bench" region
"$KOVA_ROOT/scripts/kova-wine" $flag "$bench" reveal
"$KOVA_ROOT/scripts/kova-wine" $flag "$bench" quantise 'Z:'"$(echo "$scratch" | tr / '\\')"
start=$(date +%s.%N)
pnmcolormap 236 photo.ppm >map.ppm 2>/dev/null
pnmremap -mapfile=map.ppm photo.ppm >theirs.ppm 2>/dev/null
end=$(date +%s.%N)
echo "netpbm pnmcolormap + pnmremap: $(echo "($end - $start) * 1000" | bc -l | xargs printf '%.2f') ms (two processes)"
python3 - <<'PY'
def read(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos+1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos+1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return data[pos+1:]
photo, ours, theirs = read('photo.ppm'), read('ours.ppm'), read('theirs.ppm')
def error(out):
    return sum(abs(a - b) for a, b in zip(photo, out)) / (len(photo) / 3)
e_ours, e_theirs = error(ours), error(theirs)
print(f"mean colour error per pixel (|dR|+|dG|+|dB|): ours {e_ours:.2f}, netpbm {e_theirs:.2f}, ratio {e_ours / e_theirs:.2f} (goal <= 2)")
PY

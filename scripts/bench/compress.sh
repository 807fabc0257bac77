#!/bin/bash
# Compresses a 200 MB folder (a tree of text-like and random files) to a ZIP
# archive through the compress dialog and with zip -6 -r, side by side in one
# run; goal: the dialog takes at most 1.3x the time of zip. Both archives are
# checked with unzip -t.
#   scripts/bench/compress.sh [ARCH]   (default the i686 build)
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
here="$KOVA_ROOT"
arch="${1:-i686}"
cmake --build "$KOVA_BUILD/$arch" --target compress_bench >/dev/null
bench="$KOVA_BUILD/$arch/bin/compress_bench.exe"
[ -f "$bench" ] || { echo "build $arch with its tests first: $bench is missing" >&2; exit 1; }
wine_flag=""
[ "$arch" = x86_64 ] && wine_flag=--win64
work="$(mktemp -d /tmp/kova-compress-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
win() { echo "Z:${1//\//\\}"; }

# 200 MB in 4 folders of 25 files: half of it text-like (compresses to about
# a third), half random (stored as good as raw).
python3 - "$work/data" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(44)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))).encode() for _ in range(4000)]
for d in range(4):
    folder = os.path.join(root, "part%d" % d, "sub")
    os.makedirs(folder)
    for f in range(25):
        path = os.path.join(folder if f % 2 else os.path.dirname(folder), "file%02d.%s" % (f, "txt" if f % 2 == 0 else "bin"))
        with open(path, "wb") as out:
            if f % 2 == 0:
                text = bytearray()
                while len(text) < 2 * 1024 * 1024:
                    text += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
                out.write(bytes(text[:2 * 1024 * 1024]))
            else:
                out.write(os.urandom(2 * 1024 * 1024))
PY
du -sb "$work/data" | cut -f1 > "$work/bytes"
cat "$work"/data/*/*.txt "$work"/data/*/sub/* >/dev/null

dialog="$("$here/scripts/kova-wine" $wine_flag "$bench" "$(win "$work/data")" "$(win "$work/dialog.zip")" | tr -d '\r' | tail -1)"
[ -n "$dialog" ] && [ -f "$work/dialog.zip" ] || { echo "the dialog wrote no archive" >&2; exit 1; }
start=$(date +%s.%N)
(cd "$work" && zip -6 -r -q peer.zip data)
end=$(date +%s.%N)
peer="$(echo "$end - $start" | bc -l)"
unzip -tq "$work/dialog.zip" >/dev/null
unzip -tq "$work/peer.zip" >/dev/null

printf 'folder  : %d bytes in %d files\n' "$(cat "$work/bytes")" "$(find "$work/data" -type f | wc -l)"
printf 'dialog  : %.3f s, %d bytes\n' "$dialog" "$(stat -c %s "$work/dialog.zip")"
printf 'zip -6  : %.3f s, %d bytes\n' "$peer" "$(stat -c %s "$work/peer.zip")"
printf 'ratio   : %.2f (goal <= 1.3)\n' "$(echo "$dialog / $peer" | bc -l)"

#!/bin/bash
# Starts Kova against the simulated CD/DVD engine and image maker of the
# tests, to try the CD/DVD tools without the real engine or a drive. The
# simulators are test tooling and are never shipped.
#
#   scripts/try-cd.sh [KOVA ARGS...]
#
# Builds Kova with its tests (they build the simulated engine tarvex.exe, its
# dummy SCSI layer WQ5.DLL and the image maker tarvex1.exe), puts Kova's
# files with those into build/<arch>/try-cd/ together with a data file
# kovad.dat and a scenario, and starts that Kova.exe under Wine as
# scripts/run.sh does. The Wine prefix's CD-ROM drives R: and S: stand for
# the scenario's two devices: R: a CD-RW writer holding a blank rewritable
# disc, S: a DVD-RW drive holding a data CD.
#
# try-cd/tarvex.scenario says how the engine answers. It is read again at
# every message, so editing it while Kova runs changes the discs; its lines
# are described at the top of tools/engine/tests/SimulatedEngine.cpp (those of
# tarvex1.scenario at the top of tools/burn/tests/SimulatedImageMaker.cpp).
# tarvex.log beside it lists every command Kova sent, tarvex1.log the image
# maker's command lines. A scenario already there is kept.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

kova_setup_and_build ON
arch="$(kova_test_arch)"

bin="$KOVA_BUILD/$arch/bin"
try="$KOVA_BUILD/$arch/try-cd"
mkdir -p "$try"
cp -u "$bin/Kova.exe" "$bin"/*.dll "$bin/nls.ini" "$try/"
for folder in nls layout skins; do
  [ -d "$bin/$folder" ] && cp -ru "$bin/$folder" "$try/"
done
cp -u "$bin/tarvex.exe" "$bin/WQ5.DLL" "$bin/tarvex1.exe" "$try/"
# The engine starts only with a data file that is not empty.
printf 'simulated engine\n' >"$try/kovad.dat"
if [ ! -f "$try/tarvex.scenario" ]; then
  # R: (1:0:0) a writer with a blank CD-RW, S: (1:1:0) a reader with a
  # 74-minute data CD; a read of S: gives a small image and TOC.
  cat >"$try/tarvex.scenario" <<'SCENARIO'
lifetime 0
greet 0
reply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW 52~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!
reply 42A@1:0:0 x~'!y~'!52~'!24~'!
reply 42A@1:1:0 x~'!y~'!16~'!-1~'!
reply 428@1:0:0 a~'!b~'!1~'!74:00~'!0~'!0~'!0~'!CD-RW~'!0~'!24~'!1~'!
reply 428@1:1:0 a~'!b~'!0~'!74:00~'!1~'!0~'!0~'!CD-ROM~'!0~'!0~'!0~'!
image a simulated disc image
toc CD_ROM\n
SCENARIO
fi

flag=()
[ "$arch" = x86_64 ] && flag=(--win64)
echo "try-cd: Kova in $try; the engine's log is $try/tarvex.log"
exec "$KOVA_ROOT/scripts/kova-wine" "${flag[@]}" "$try/Kova.exe" "$@"

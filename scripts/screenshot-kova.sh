#!/bin/bash
# Photographs Kova.exe as the user sees it: the main window maximized in a
# Wine desktop with a taskbar, its tray icon in the notification area. Runs
# in a fresh copy of the test prefix (scripts/kova-wine-fresh), so a Kova
# that runs elsewhere is not disturbed. A tool for looking at the program.
#
#   scripts/screenshot-kova.sh [OUTDIR]   (default build/screenshots; kova.png)
#
# Needs xwd (x11-apps), xwininfo (x11-utils) and netpbm.
set -eu

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/env.sh"
out="${1:-$KOVA_BUILD/screenshots}"
mkdir -p "$out"
arch="$(kova_test_arch)"
flag=()
if [ "$arch" = x86_64 ]; then
  flag=(--win64)
fi
kova_build_windows "$arch" ON >/dev/null
bin="$KOVA_BUILD/$arch/bin"

"$root/scripts/kova-wine" "${flag[@]}" --start
state="$("$root/scripts/kova-wine" "${flag[@]}" --state)"
display="$(cat "$state/display" 2>/dev/null || echo "${DISPLAY:?no display}")"

marker="$(mktemp -u /tmp/kova-shot.XXXXXX)"
# The desktop runs Kova; a small script of the desktop's own waits for the
# published window, then marks that the picture can be taken.
DISPLAY="$display" "$root/scripts/kova-wine-fresh" "${flag[@]}" explorer.exe /desktop=Kova,1024x720 \
  "Z:${bin//\//\\}\\Kova.exe" &
pid=$!
for _ in $(seq 600); do
  # The desktop window shows once Kova's main window is maximized in it.
  if xwininfo -root -children -display "$display" 2>/dev/null | grep -q '"Kova - Wine desktop"'; then
    id="$(xwininfo -root -children -display "$display" | grep '"Kova - Wine desktop"' | awk '{print $1}' | head -n1)"
    # The splash ends 750 ms after the window is made; look until the title shows.
    if xwd -id "$id" -silent -display "$display" 2>/dev/null | xwdtopnm 2>/dev/null >"$marker.pnm" &&
       [ "$(pnmfile "$marker.pnm" | grep -c 1024)" = 1 ]; then
      sleep 3
      xwd -id "$id" -silent -display "$display" | xwdtopnm 2>/dev/null | pnmtopng >"$out/kova.png"
      echo "screenshot: $out/kova.png"
      break
    fi
  fi
  sleep 0.2
done
rm -f "$marker.pnm"
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

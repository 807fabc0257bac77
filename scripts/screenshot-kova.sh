#!/bin/bash
# Photographs Kova.exe as the user sees it: the main window maximized in a
# Wine desktop with a taskbar, its tray icon in the notification area. Runs
# in a fresh copy of the test prefix (scripts/kova-wine-fresh), so a Kova
# that runs elsewhere is not disturbed. A tool for looking at the program.
#
#   scripts/screenshot-kova.sh [OUTDIR]   (default build/screenshots; kova.png)
#
# Needs ffmpeg and xwininfo (x11-utils).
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

# The desktop runs Kova, for a user who has not run it yet: the copy of the
# test prefix starts without the settings the tests last left in it (a
# hidden toolbar, the tip turned off). A batch file of its own keeps a
# program path with spaces whole.
start="$(mktemp -d)"
trap 'rm -rf "$start"' EXIT
printf 'reg delete HKCU\\Software\\KOVA /f >nul 2>&1\r\nexplorer.exe /desktop=Kova,1024x720 "Z:%s\\Kova.exe"\r\n' \
  "${bin//\//\\}" >"$start/start.cmd"
DISPLAY="$display" "$root/scripts/kova-wine-fresh" "${flag[@]}" cmd.exe /c "Z:${start//\//\\}\\start.cmd" &
pid=$!
# The desktop's window holds Kova's, each an X window of its own.
desktop_tree() { xwininfo -root -tree -display "$display" 2>/dev/null | sed -n '/"Kova - Wine desktop"/,$p'; }
place=""
for _ in $(seq 600); do
  # Kova's main window maximized in the desktop (the splash has ended), then
  # the first start's tip over it (at most 10 s more): the picture is taken.
  if desktop_tree | grep -q '"KOVA": ("kova.exe" "kova.exe")  10[0-9][0-9]x'; then
    for _ in $(seq 50); do
      desktop_tree | grep -q '"Tip of the day"' && break
      sleep 0.2
    done
    # Where the desktop's window is on the screen is where the picture is read.
    place="$(xwininfo -root -children -display "$display" | grep '"Kova - Wine desktop"' |
      sed -nE 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+) *$/\3 \4 \1 \2/p' | head -n1)"
    break
  fi
  sleep 0.2
done
if [ -n "$place" ]; then
  read -r x y w h <<<"$place"
  kova_grab "$display" "$x" "$y" "$w" "$h" "$out/kova.png"
  echo "screenshot: $out/kova.png"
else
  echo "screenshot: Kova's main window never showed" >&2
fi
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

#!/bin/bash
# Sets up the machine (as root), builds Kova and starts it under Wine.
# Kova is 32-bit; on a machine that runs no 32-bit code the same sources are
# built for x86_64 and started under 64-bit Wine, as the tests are there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

kova_setup_and_build OFF
arch="$(kova_test_arch)"

program="$KOVA_BUILD/$arch/bin/Kova.exe"
if [ ! -f "$program" ]; then
  echo "Kova is built up to its libraries (audrel.dll in $KOVA_BUILD/$arch/bin);"
  echo "the main program is not there yet."
  exit 0
fi
flag=()
[ "$arch" = x86_64 ] && flag=(--win64)
# Sound goes to Wine's own device, not to the null one the tests use.
KOVA_WINE_SOUND=device exec "$KOVA_ROOT/scripts/kova-wine" "${flag[@]}" "$program" "$@"

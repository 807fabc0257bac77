#!/bin/bash
# Sets up the machine (as root), builds Kova and starts it under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$KOVA_ROOT/scripts/setup.sh"
bash "$KOVA_ROOT/scripts/build-deps.sh" i686
mkdir -p "$KOVA_BUILD"
kova_build_windows i686 OFF

program="$KOVA_BUILD/i686/bin/Kova.exe"
if [ ! -f "$program" ]; then
  echo "Kova is built up to its libraries (audrel.dll in $KOVA_BUILD/i686/bin);"
  echo "the main program is not there yet."
  exit 0
fi
exec "$KOVA_ROOT/scripts/kova-wine" "$program" "$@"

#!/bin/bash
# Installs what Kova needs to build and test on Debian (run as root).
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  # cross toolchain (posix threads flavour has std::thread)
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev
  # 64-bit Windows build for machines that cannot execute 32-bit code (tests only)
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686 libz-mingw-w64-dev
  cmake ninja-build make pkg-config ca-certificates dpkg-dev
  # a compiler cache (~/.cache/kova/ccache) for the builds that repeat
  ccache
  # 32-bit Wine and a display for it; Wine's own fonts (Tahoma, and Marlett,
  # without which every caption button is drawn as a letter) are only a
  # recommendation of wine, which --no-install-recommends leaves out
  wine wine32:i386 wine64 fonts-wine xvfb xauth
  # GoogleTest sources, cross-built by our CMake
  googletest
  # native host build of the portable cores (sanitizers, libFuzzer)
  clang libclang-rt-14-dev g++ libsox-dev libmp3lame-dev zlib1g-dev
  # fixture makers and peers
  sox libsox-fmt-all lame twolame mpg123 ffmpeg zip unzip p7zip-full cdrdao espeak-ng python3
  # the screenshot scripts: window grabs and their conversion to PNG
  x11-apps x11-utils netpbm
)

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

# deb-src is needed by the dependency build (apt-get source)
for f in /etc/apt/sources.list.d/debian.sources; do
  if [ -f "$f" ] && grep -q '^Types: deb$' "$f"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    need_update=1
  fi
done

missing=()
for p in "${PACKAGES[@]}"; do
  case "$p" in \#*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  need_update=1
fi
if [ "$need_update" = 1 ]; then
  apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: packages ready"

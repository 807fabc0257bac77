#!/bin/bash
# Installs what Kova needs to build and test on Debian (run as root).
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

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

# Where 32-bit Wine cannot start (the machine runs no 32-bit code at all), the
# 32-bit product runs with Wine's 64-bit half natively and each 32-bit Wine
# process under qemu's i386 user-mode emulator. What that needs goes into a
# private folder laid out like /usr, so that the copied loaders find Wine's
# libraries and data by the same relative paths as the installed ones; the
# installed Wine files are never changed.
#   lib/wine/wine64      a copy of the 64-bit loader, which looks for the
#                        32-bit loader as "wine" in its own folder (symlinks
#                        resolved, hence a copy)
#   lib/wine/wine        a script starting qemu-i386 on wine.elf32
#   lib/wine/wine.elf32  a copy of the i386 loader
#   lib/wine/qemu-i386   from Debian's bookworm-backports: bookworm's own qemu
#                        ignores MAP_FIXED_NOREPLACE and cannot start Wine
#   lib/wine/trapno.so   our preload library (scripts/qemu-shim/)
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  wine32_root="${KOVA_WINE32_ROOT:-$HOME/.cache/kova/wine32}"
  bin="$wine32_root/lib/wine"
  mkdir -p "$wine32_root"
  # Other checkouts on this machine may be setting up at the same time.
  exec 8>"$wine32_root/.lock"
  flock 8
  mkdir -p "$bin" "$wine32_root/lib/x86_64-linux-gnu" "$wine32_root/lib/i386-linux-gnu" "$wine32_root/share"
  ln -sfn /usr/lib/x86_64-linux-gnu/wine "$wine32_root/lib/x86_64-linux-gnu/wine"
  ln -sfn /usr/lib/i386-linux-gnu/wine "$wine32_root/lib/i386-linux-gnu/wine"
  ln -sfn /usr/share/wine "$wine32_root/share/wine"
  ln -sfn /usr/lib/wine/wineserver "$bin/wineserver"

  if [ ! -x "$bin/qemu-i386" ]; then
    # An apt configuration of its own: its sources list names only the
    # backports, and its lists, cache and package status live here, so the
    # system's sources and packages stay as they are. Only the one statically
    # linked binary is taken from the package.
    apt_dir="$wine32_root/apt"
    mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" \
      "$apt_dir/sources.list.d" "$apt_dir/preferences.d"
    : >"$apt_dir/status"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
      "${KOVA_BACKPORTS_MIRROR:-http://deb.debian.org/debian} bookworm-backports main" >"$apt_dir/sources.list"
    printf '%s\n' \
      "Dir::Etc::SourceList \"$apt_dir/sources.list\";" \
      "Dir::Etc::SourceParts \"$apt_dir/sources.list.d\";" \
      "Dir::Etc::Preferences \"$apt_dir/preferences\";" \
      "Dir::Etc::PreferencesParts \"$apt_dir/preferences.d\";" \
      "Dir::State \"$apt_dir/state\";" \
      "Dir::State::status \"$apt_dir/status\";" \
      "Dir::Cache \"$apt_dir/cache\";" \
      'APT::Architecture "amd64";' \
      'APT::Architectures { "amd64"; };' \
      'APT::Sandbox::User "root";' \
      'Acquire::Languages "none";' >"$apt_dir/apt.conf"
    echo "setup: fetching qemu-i386 from bookworm-backports"
    fetch="$(mktemp -d)"
    if ! (export APT_CONFIG="$apt_dir/apt.conf" && cd "$fetch" &&
      apt-get update -qq && apt-get download -qq qemu-user) >/dev/null; then
      echo "setup: could not download qemu-user from bookworm-backports" >&2
      rm -rf "$fetch"
      exit 1
    fi
    dpkg-deb --fsys-tarfile "$fetch"/qemu-user_*.deb | tar -x -C "$fetch" ./usr/bin/qemu-i386
    install -m 755 "$fetch/usr/bin/qemu-i386" "$bin/qemu-i386.new"
    mv -f "$bin/qemu-i386.new" "$bin/qemu-i386"
    rm -rf "$fetch"
  fi

  # Copies, refreshed when Wine is upgraded.
  cmp -s /usr/lib/wine/wine64 "$bin/wine64" || install -m 755 /usr/lib/wine/wine64 "$bin/wine64"
  cmp -s /usr/lib/wine/wine "$bin/wine.elf32" || install -m 755 /usr/lib/wine/wine "$bin/wine.elf32"

  # The host's gcc builds the i386 library with no i386 development files:
  # nothing of the C library is linked in.
  shim="$here/qemu-shim/trapno.c"
  shim_id="$(sha256sum "$shim" | cut -c1-16)"
  if [ ! -f "$bin/trapno.so" ] || [ "$(cat "$bin/trapno.id" 2>/dev/null)" != "$shim_id" ]; then
    gcc -m32 -nostdlib -shared -fPIC -O2 -fno-stack-protector -Wall -Wextra -Werror \
      -o "$bin/trapno.so.new" "$shim"
    mv -f "$bin/trapno.so.new" "$bin/trapno.so"
    echo "$shim_id" >"$bin/trapno.id"
  fi

  # The kernel cannot start a 32-bit program, so the 32-bit loader must never
  # execute one itself: not itself again through the preloader (qemu has
  # reserved the address space already), and not by its own name when it
  # starts another 32-bit process, which it does by the name in its argv[0]:
  # that is this script's.
  printf '%s\n' '#!/bin/sh' \
    'here="$(dirname "$(readlink -f "$0")")"' \
    'exec "$here/qemu-i386" -0 "$here/wine" -E LD_PRELOAD="$here/trapno.so" -E WINELOADERNOEXEC=1 \' \
    '  "$here/wine.elf32" "$@"' \
    >"$bin/wine.new"
  chmod 755 "$bin/wine.new"
  mv -f "$bin/wine.new" "$bin/wine"

  # (The script's loader takes no options: with no execution of itself it
  # goes straight to starting a program.)
  if ! "$bin/qemu-i386" -E LD_PRELOAD="$bin/trapno.so" "$bin/wine.elf32" --version >/dev/null 2>&1; then
    echo "setup: the emulated 32-bit Wine in $bin does not start" >&2
    exit 1
  fi
  flock -u 8
  exec 8>&-
  echo "setup: 32-bit Wine ready under qemu in $bin"
fi

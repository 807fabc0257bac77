#!/bin/bash
# Builds SoX and LAME for Windows (i686, or x86_64 for the 64-bit test build) from
# Debian's source packages, once per machine, into a cache outside the repository.
# A later run finds the stamp of the same versions and does nothing.
#   build-deps.sh [i686|x86_64]
set -euo pipefail

arch="${1:-i686}"
case "$arch" in i686|x86_64) ;; *) echo "build-deps: unknown architecture $arch" >&2; exit 2 ;; esac
prefix="${KOVA_DEPS_ROOT:-$HOME/.cache/kova}/deps-$arch"
host=$arch-w64-mingw32
jobs="$(nproc)"

version_of() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'; }
lame_version="$(version_of lame)"
sox_version="$(version_of sox)"
if [ -z "$lame_version" ] || [ -z "$sox_version" ]; then
  echo "build-deps: no deb-src entries for lame or sox; run scripts/setup.sh first" >&2
  exit 1
fi
# LAME's configure does not make out the cross compiler's version text
# ("12-posix") and then adds no optimisation at all: the library was built at
# -O0 and ran three times slower than Debian's lame. These are the flags its
# configure picks for a gcc it recognises (plus SSE2 maths on i686).
lame_cflags="-O3 -fomit-frame-pointer -ffast-math -funroll-loops"
[ "$arch" = i686 ] && lame_cflags="$lame_cflags -msse2 -mfpmath=sse"
stamp="$prefix/.stamp"
want="lame=$lame_version sox=$sox_version lame-cflags=$lame_cflags"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "build-deps: SoX and LAME for $host are cached in $prefix"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
log="$prefix/build.log"
: >"$log"

# The packaging tarball may be missing from the mirror while the upstream one is
# there, so fetch only and unpack the .orig tarball ourselves.
fetch() {
  local pkg="$1"
  mkdir -p "$work/$pkg.src" "$work/$pkg"
  (cd "$work/$pkg.src" && apt-get source --download-only -qq "$pkg" >>"$log.$pkg" 2>&1) || true
  local orig
  orig="$(ls "$work/$pkg.src"/${pkg}_*.orig.tar.* 2>/dev/null | head -n1)"
  if [ -z "$orig" ]; then
    echo "build-deps: could not download the sources of $pkg (see $log)" >&2
    return 1
  fi
  tar -xf "$orig" -C "$work/$pkg" --strip-components=1
}

# Only the libraries and their headers are built and installed (not the
# programs, documents or packaging around them), and no dependency tracking is
# kept: the build runs once. On two cores this phase is mostly configure and
# libtool.
build_lame() {
  fetch lame &&
    (cd "$work/lame" &&
      ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
        --disable-frontend --disable-decoder --disable-dependency-tracking CFLAGS="$lame_cflags" &&
      make -j"$jobs" -C libmp3lame && make -C libmp3lame install && make -C include install) >>"$log.lame" 2>&1
}

build_sox() {
  fetch sox &&
    (cd "$work/sox" &&
      ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static --disable-openmp \
        --disable-dependency-tracking \
        --without-magic --without-png --without-ladspa --without-mad --without-id3tag \
        --without-lame --without-twolame --without-oggvorbis --without-opus --without-flac \
        --without-amrwb --without-amrnb --without-wavpack --without-sndfile --without-mp3 \
        --without-gsm --without-lpc10 --without-alsa --without-ao --without-pulseaudio \
        --without-waveaudio --without-coreaudio --without-sndio --without-oss --without-sunaudio &&
      make -j"$jobs" -C lpc10 && make -j"$jobs" -C libgsm && make -j"$jobs" -C src libsox.la &&
      make -C src install-libLTLIBRARIES install-includeHEADERS) >>"$log.sox" 2>&1
}

# The two configure scripts each keep one core busy at most, and take most of
# the time on a two-core machine: run them side by side. They install into the
# same prefix, but no file of one is a file of the other.
echo "build-deps: building LAME $lame_version and SoX $sox_version for $host"
build_lame &
lame_job=$!
build_sox &
sox_job=$!
failed=""
wait "$lame_job" || failed="$failed LAME"
wait "$sox_job" || failed="$failed SoX"
cat "$log.lame" "$log.sox" >>"$log" 2>/dev/null || true
rm -f "$log.lame" "$log.sox"
if [ -n "$failed" ]; then
  echo "build-deps:$failed failed for $host (see $log)" >&2
  exit 1
fi

echo "$want" >"$stamp"
echo "build-deps: done, in $prefix"

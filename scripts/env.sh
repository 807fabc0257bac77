# Shared by the build and test scripts: where things go and which Windows build
# the tests run.
KOVA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# kova_foreign_build DIR: true when DIR, or a build folder directly in it, was
# configured by CMake for another source tree (a build/ copied along with a
# clone, or a KOVA_BUILD left over from another checkout's shell). Building
# there reconfigures for this checkout, which CMake refuses ("does not match
# the source used to generate cache"), or builds the other checkout's sources.
kova_foreign_build() {
  local cache home ours
  ours="$(cd "$KOVA_ROOT" && pwd -P)"
  for cache in "$1/CMakeCache.txt" "$1"/*/CMakeCache.txt; do
    [ -f "$cache" ] || continue
    home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
    [ -z "$home" ] || [ "$(cd "$home" 2>/dev/null && pwd -P)" = "$ours" ] || return 0
  done
  return 1
}

# Every script builds into this checkout's own folder: build/ unless another
# checkout configured what is there, then a folder named after this checkout.
KOVA_BUILD="${KOVA_BUILD:-$KOVA_ROOT/build}"
if kova_foreign_build "$KOVA_BUILD"; then
  kova_own_build="$KOVA_ROOT/build.$(printf %s "$KOVA_ROOT" | cksum | cut -d' ' -f1)"
  echo "note: $KOVA_BUILD was configured by another checkout; building in $kova_own_build" >&2
  KOVA_BUILD="$kova_own_build"
  unset kova_own_build
fi
KOVA_JOBS="${KOVA_JOBS:-$(nproc)}"

# Kova is 32-bit Windows code. Some virtual machines run no 32-bit user code at
# all (no compatibility mode, so neither 32-bit Linux programs nor 32-bit Wine
# start). There the program is still built for i686, and the tests run a 64-bit
# build of the same sources under 64-bit Wine.
kova_test_arch() {
  if [ -n "${KOVA_TEST_ARCH:-}" ]; then
    echo "$KOVA_TEST_ARCH"
  elif [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo i686
  else
    echo x86_64
  fi
}

# The suite checks names beyond the ANSI code page of one locale: every run of
# it (the test command, the soak) gives the same answer whatever the caller's
# own LANG.
kova_suite_locale() {
  export LC_ALL=C.UTF-8
}

# kova_configure DIR [CMAKE ARGS...]: configures once, then only builds; again
# only when it is asked for other settings.
kova_configure() {
  local dir="$1"
  shift
  local wanted="$*"
  if kova_foreign_build "$dir"; then
    echo "kova_configure: $dir was configured for another source tree; not touching it" >&2
    return 1
  fi
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir.configure.args" 2>/dev/null)" != "$wanted" ]; then
    # The log sits beside the folder: on a fresh clone nothing has made build/ yet.
    mkdir -p "$(dirname "$dir")" || return 1
    cmake -S "$KOVA_ROOT" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 ||
      { cat "$dir.configure.log"; return 1; }
    echo "$wanted" >"$dir.configure.args"
  fi
}

# kova_windows_settings ARCH: the settings every script configures a Windows
# build folder with, so that no script's configure undoes another's (a bench or
# screenshot script asking for other settings than the test command rebuilt
# the whole folder, and the next test run rebuilt it again). Debug information
# only when KOVA_DEBUG_INFO=ON asks for it: it costs a third of the Windows
# compile time, and the tests name a crash's case without it. The i686 build
# carries the 32-bit product's own test programs where the tests run another
# architecture.
kova_windows_settings() {
  echo "-DKOVA_DEBUG_INFO=${KOVA_DEBUG_INFO:-OFF}"
  if [ "$1" = i686 ]; then
    if [ "$(kova_test_arch)" = i686 ]; then echo "-DKOVA_I686_SET=OFF"; else echo "-DKOVA_I686_SET=ON"; fi
  fi
}

# kova_configure_windows ARCH TESTS [CMAKE ARGS...]
kova_configure_windows() {
  local arch="$1" tests="$2"
  shift 2
  # shellcheck disable=SC2046 # one setting a line, none with spaces
  kova_configure "$KOVA_BUILD/$arch" \
    -DCMAKE_TOOLCHAIN_FILE="$KOVA_ROOT/cmake/mingw-$arch.cmake" -DKOVA_TESTS="$tests" \
    $(kova_windows_settings "$arch") "$@"
}

# kova_build_windows ARCH TESTS [CMAKE ARGS...]
kova_build_windows() {
  kova_configure_windows "$@" && cmake --build "$KOVA_BUILD/$1" -j "$KOVA_JOBS"
}

# kova_build_windows_targets ARCH TARGET...: only the named programs of the
# test build folder, configured as the test command configures it.
kova_build_windows_targets() {
  local arch="$1" target
  shift
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  kova_configure_windows "$arch" ON && cmake --build "$KOVA_BUILD/$arch" -j "$KOVA_JOBS" "${targets[@]}"
}

# kova_setup_and_build TESTS: what run.sh and try-cd.sh do before they start
# Kova: the machine's set-up (as root), the dependencies and the Windows build
# of the test architecture, with its tests or not.
kova_setup_and_build() {
  local arch
  arch="$(kova_test_arch)"
  bash "$KOVA_ROOT/scripts/setup.sh" &&
    bash "$KOVA_ROOT/scripts/build-deps.sh" "$arch" &&
    kova_build_windows "$arch" "$1"
}

kova_build_native() {
  kova_configure "$KOVA_BUILD/native" -DKOVA_NATIVE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
    cmake --build "$KOVA_BUILD/native" -j "$KOVA_JOBS"
}

# kova_build_bench gcc|clang TARGET...: the portable cores natively as the
# product builds them (its build type and flags, no sanitizers, no fuzzing
# instrumentation), for the benchmarks and the peer-check harnesses. gcc is the
# compiler Kova ships with; clang is there to compare. Prints the build folder.
kova_build_bench() {
  local compiler="$1" cc cxx
  shift
  case "$compiler" in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) echo "kova_build_bench: gcc or clang, not $compiler" >&2; return 2 ;;
  esac
  local dir="$KOVA_BUILD/bench-$compiler"
  kova_configure "$dir" -DKOVA_NATIVE=ON -DKOVA_SANITIZERS=OFF -DKOVA_FUZZ=OFF -DKOVA_TESTS=OFF \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >&2 &&
    cmake --build "$dir" -j "$KOVA_JOBS" --target "$@" >&2 &&
    echo "$dir"
}

# kova_grab DISPLAY X Y WIDTH HEIGHT OUT.png: the rectangle as the display
# shows it, read from the screen in one request, without the pointer. Not by
# xwd: once three colour maps show in its picture (the screen's own where its
# background shows, and one for each Wine process whose windows show, so Kova
# beside a second Wine program is enough), xwd reads window by window, each
# process's windows through the lowest one that encloses them, where they are
# covered: every menu, message box, dialog and the player window over Kova's
# frame came out as a black box while the screen showed it drawn.
kova_grab() {
  ffmpeg -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 -video_size "$4x$5" \
    -i "$1+$2,$3" -frames:v 1 -update 1 "$6"
}

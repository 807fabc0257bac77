# Compiler settings shared by every target.

# A compiler cache for the builds that repeat on one machine (the tests' and the
# product's builds, clean clones, several checkouts). Paths are taken relative
# to the checkout and the build folder is left out of the key, so a second
# checkout of the same sources hits the same entries. The sloppiness is what
# the Windows builds' precompiled headers (KovaPch.cmake) need to be cached:
# the definitions and time macros inside one are hashed with the precompiled
# header itself, which is made moments before the sources that use it. A
# precompiled header is some 200 MB: hashed anew for each source it serves, it
# cost more than the compile it saves, so its hash is kept by inode, and a
# miss takes the list of headers from the compiler's own dependency output
# rather than running the preprocessor a second time.
find_program(KOVA_CCACHE ccache)
if(KOVA_CCACHE AND NOT DEFINED ENV{KOVA_NO_CCACHE})
  set(KOVA_CCACHE_DIR "$ENV{HOME}/.cache/kova/ccache")
  if(DEFINED ENV{KOVA_CCACHE_DIR})
    set(KOVA_CCACHE_DIR "$ENV{KOVA_CCACHE_DIR}")
  endif()
  set(launcher env CCACHE_DIR=${KOVA_CCACHE_DIR} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=8G CCACHE_INODECACHE=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KOVA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
# Debug information costs a third of the compile time of the Windows sources
# and makes each static test program about 18 MB to link; the test command
# builds without it unless asked.
option(KOVA_DEBUG_INFO "Debug information in optimised builds" ON)
if(NOT KOVA_DEBUG_INFO)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# All exes and DLLs land in one folder: tests find the DLLs and plug-ins beside them,
# as the installed program does.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

if(WIN32)
  # The Windows build draws pictures and resources with Python scripts. Found
  # once here, for every folder: each search runs the interpreter several
  # times to check it, which (through a version manager's shim) cost seconds
  # of every configure for each folder that searched again.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # SSE2 float maths: the x87 unit gives results that change with the optimisation
  # level, and slow float-to-int conversion in the decoders.
  add_compile_options(-msse2 -mfpmath=sse -Wall -Wextra -Wno-unused-parameter)
  # The classic structure sizes the program is written for.
  add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0600
 NOMINMAX)
  # Everything static, so each exe and DLL runs under Wine with nothing installed.
  set(KOVA_STATIC_LINK -static -static-libgcc -static-libstdc++)
  add_link_options(${KOVA_STATIC_LINK})
  # The engine's libraries are DLLs without a "lib" prefix, as the program loads them.
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  set(CMAKE_SHARED_MODULE_PREFIX "")
else()
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  # Off only for the benchmarks, which time the cores built as they ship.
  option(KOVA_SANITIZERS "Native build under AddressSanitizer and UBSan" ON)
  if(KOVA_SANITIZERS)
    set(KOVA_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${KOVA_SANITIZE})
    add_link_options(${KOVA_SANITIZE})
  endif()
  # A sanitizer's report needs the file and line of each frame, not the
  # variables' locations: line tables alone cost a fraction of full debug
  # information to compile and link.
  if(KOVA_DEBUG_INFO AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    foreach(lang C CXX)
      string(REGEX REPLACE "(^| )-g( |$)" " -gline-tables-only " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    endforeach()
  endif()
endif()

# kova_portable_core(name SOURCES...): plain C++ without windows.h, built in both
# configurations. Win32-only code goes into ordinary targets guarded by `if(WIN32)`.
function(kova_portable_core name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  # The Windows headers are never forced into it (KovaPch.cmake).
  set_property(TARGET ${name} PROPERTY KOVA_PORTABLE_CORE ON)
endfunction()

# kova_optimise_hot(target): -O3 in the optimised builds for a core whose hot
# loops are measured to need it (GCC vectorises fixed-size float loops at -O3
# only); debug builds keep their level.
function(kova_optimise_hot target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O3>)
endfunction()

# The outside libraries: zlib, SoX (libsox) and LAME (libmp3lame).
# For Windows, zlib comes from Debian's mingw package and SoX and LAME from the
# cache that scripts/build-deps.sh fills once per machine (KOVA_DEPS_DIR).
# The host build uses Debian's own development packages.
set(KOVA_DEPS_DIR "$ENV{HOME}/.cache/kova/deps-${CMAKE_SYSTEM_PROCESSOR}" CACHE PATH "Cross-built SoX and LAME")

if(WIN32)
  find_library(KOVA_ZLIB_LIB NAMES libz.a z PATHS /usr/${KOVA_MINGW_PREFIX}/lib NO_DEFAULT_PATH)
  if(KOVA_ZLIB_LIB)
    add_library(Kova::zlib STATIC IMPORTED GLOBAL)
    set_target_properties(Kova::zlib PROPERTIES IMPORTED_LOCATION ${KOVA_ZLIB_LIB})
  endif()
  foreach(dep sox mp3lame)
    find_library(KOVA_${dep}_LIB NAMES lib${dep}.a PATHS ${KOVA_DEPS_DIR}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(KOVA_${dep}_LIB)
      add_library(Kova::${dep} STATIC IMPORTED GLOBAL)
      set_target_properties(Kova::${dep} PROPERTIES
        IMPORTED_LOCATION ${KOVA_${dep}_LIB}
        INTERFACE_INCLUDE_DIRECTORIES ${KOVA_DEPS_DIR}/include)
    endif()
  endforeach()
  if(TARGET Kova::sox)
    # libsox's own needs on Windows (sockets and multimedia are not used by the
    # format handlers we keep, but the static library references them).
    set_property(TARGET Kova::sox APPEND PROPERTY INTERFACE_LINK_LIBRARIES winmm ws2_32)
  endif()
else()
  find_package(ZLIB)
  if(ZLIB_FOUND)
    add_library(Kova::zlib INTERFACE IMPORTED GLOBAL)
    target_link_libraries(Kova::zlib INTERFACE ZLIB::ZLIB)
  endif()
  foreach(dep sox mp3lame)
    find_library(KOVA_${dep}_LIB NAMES ${dep})
    if(KOVA_${dep}_LIB)
      add_library(Kova::${dep} UNKNOWN IMPORTED GLOBAL)
      set_target_properties(Kova::${dep} PROPERTIES IMPORTED_LOCATION ${KOVA_${dep}_LIB})
    endif()
  endforeach()
endif()

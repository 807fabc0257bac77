# libFuzzer targets: only in the native host build with clang, beside the
# sanitizers that build already uses. Include from any component folder.
include_guard(GLOBAL)

option(KOVA_FUZZ "Build libFuzzer targets in the native clang build" ON)
# Seconds each fuzz target runs as a CTest case (0 leaves them out of CTest).
set(KOVA_FUZZ_TEST_SECONDS 5 CACHE STRING "Length of the short fuzz runs in CTest")

# kova_fuzz_target(name SOURCES src... [LIBS lib...] [INCLUDES dir...] [DICT file]
#                  [SEEDS dir...] [DEPENDS target...] [MAX_LEN bytes])
# Every target is built and run the same way:
# - every library of ours the target links, directly or through another, gets
#   coverage instrumentation so the fuzzer sees inside it (a library left out
#   runs blind: the fuzzer cannot steer into it); the executable lands in
#   bin/fuzz;
# - SEEDS are folders of the tests' own fixtures, in the source tree or made by
#   a DEPENDS target at build time; they are only read, new inputs go to
#   fuzz-corpus/<name> in the build tree;
# - fuzz/<name>.conf tells scripts/fuzz.sh the dictionary, seeds and length, so
#   the script needs no list of its own;
# - a short seeded run joins CTest; a finding lands in fuzz-crashes/.
function(kova_fuzz_target name)
  if(NOT (KOVA_NATIVE AND KOVA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    return()
  endif()
  cmake_parse_arguments(F "" "DICT;MAX_LEN" "SOURCES;LIBS;INCLUDES;SEEDS;DEPENDS" ${ARGN})
  if(NOT F_MAX_LEN)
    # Inputs past the parsers' own limits (4095-character texts, 100 tracks) need room.
    set(F_MAX_LEN 16384)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_INCLUDES)
    target_include_directories(${name} PRIVATE ${F_INCLUDES})
  endif()
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
  # Links are still being added after this call (a library's own
  # target_link_libraries may come later in its folder), so the walk waits for
  # the end of the configure step.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kova_fuzz_instrument [[${name}]])")

  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  set(crashes ${CMAKE_BINARY_DIR}/fuzz-crashes)
  file(MAKE_DIRECTORY ${corpus} ${crashes})
  foreach(dir IN LISTS F_SEEDS)
    # A seed folder made at build time may stay empty (a missing peer tool).
    file(MAKE_DIRECTORY ${dir})
  endforeach()

  set(conf "# Written by kova_fuzz_target for scripts/fuzz.sh.\n")
  string(APPEND conf "max_len=${F_MAX_LEN}\ndict='${F_DICT}'\nseeds=(")
  foreach(dir IN LISTS F_SEEDS)
    string(APPEND conf " '${dir}'")
  endforeach()
  string(APPEND conf " )\n")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.conf "${conf}")

  set(args -max_total_time=${KOVA_FUZZ_TEST_SECONDS} -seed=1 -max_len=${F_MAX_LEN}
      -timeout=10 -rss_limit_mb=1024 -artifact_prefix=${crashes}/${name}-)
  if(F_DICT)
    list(APPEND args -dict=${F_DICT})
  endif()
  if(KOVA_TESTS AND KOVA_FUZZ_TEST_SECONDS GREATER 0)
    add_test(NAME fuzz.${name} COMMAND ${name} ${args} ${corpus} ${F_SEEDS}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    math(EXPR limit "${KOVA_FUZZ_TEST_SECONDS} + 60")
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT ${limit} LABELS fuzz)
  endif()
endfunction()

# Libraries a target links, with what they link in turn: the targets of this
# source tree only (not imported ones, not the system's).
function(_kova_fuzz_links target out)
  set(seen ${${out}})
  get_target_property(type ${target} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  foreach(lib IN LISTS links)
    # A static library's private links reach its users as $<LINK_ONLY:lib>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(real ${lib} ALIASED_TARGET)
    if(real)
      set(lib ${real})
    endif()
    if(lib IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(dir ${lib} SOURCE_DIR)
    if(imported OR NOT dir MATCHES "^${CMAKE_SOURCE_DIR}(/|$)")
      continue()
    endif()
    list(APPEND seen ${lib})
    _kova_fuzz_links(${lib} seen)
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_kova_fuzz_instrument name)
  set(libs)
  _kova_fuzz_links(${name} libs)
  foreach(lib IN LISTS libs)
    get_target_property(type ${lib} TYPE)
    get_target_property(done ${lib} KOVA_FUZZ_INSTRUMENTED)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT done)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
      set_target_properties(${lib} PROPERTIES KOVA_FUZZ_INSTRUMENTED ON)
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES KOVA_FUZZ_LIBRARIES "${libs}")
endfunction()

# libFuzzer targets: only in the native host build with clang, beside the
# sanitizers that build already uses. Include from any component folder.
include_guard(GLOBAL)

option(KOVA_FUZZ "Build libFuzzer targets in the native clang build" ON)
# Seconds each fuzz target runs as a CTest case (0 leaves them out of CTest).
set(KOVA_FUZZ_TEST_SECONDS 5 CACHE STRING "Length of the short fuzz runs in CTest")

# kova_fuzz_target(name SOURCES src... LIBS lib... [DICT file] [SEEDS dir]): the libraries
# get coverage instrumentation so the fuzzer sees inside them. Executables land
# in bin/fuzz; a short bounded run joins CTest, longer runs are scripts/fuzz.sh.
function(kova_fuzz_target name)
  if(NOT (KOVA_NATIVE AND KOVA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    return()
  endif()
  cmake_parse_arguments(F "" "DICT;SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
  foreach(lib IN LISTS F_LIBS)
    if(TARGET ${lib})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
  # Inputs past the parsers' own limits (4095-character texts, 100 tracks) need room.
  set(args -max_total_time=${KOVA_FUZZ_TEST_SECONDS} -max_len=16384 -timeout=10 -rss_limit_mb=1024)
  if(F_DICT)
    list(APPEND args -dict=${F_DICT})
  endif()
  set(corpus)
  if(F_SEEDS)
    # New inputs go to the first folder, in the build tree; the seeds are only read.
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name} ${F_SEEDS})
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  endif()
  if(KOVA_TESTS AND KOVA_FUZZ_TEST_SECONDS GREATER 0)
    # Crash inputs land in the build folder, not in the source tree.
    add_test(NAME fuzz.${name} COMMAND ${name} ${args} ${corpus} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    math(EXPR limit "${KOVA_FUZZ_TEST_SECONDS} + 60")
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT ${limit})
  endif()
endfunction()

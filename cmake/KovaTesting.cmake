# Test support: GoogleTest built from Debian's sources for either configuration,
# one shared test main (scratch registry key, temporary folder, message-box seam),
# and kova_test() that registers every test case with CTest with a timeout and
# links the one library of what tests share (framework/testing).
if(NOT KOVA_TESTS)
  function(kova_test)
  endfunction()
  return()
endif()

enable_testing()
include(GoogleTest)
include(KovaI686)

set(KOVA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${KOVA_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found at ${KOVA_GTEST_SOURCE}: run scripts/setup.sh")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# GoogleTest's build looks for Python for its own tests, which are not built:
# the search is left out (it ran the interpreter for seconds of every configure).
set(CMAKE_DISABLE_FIND_PACKAGE_Python TRUE)
add_subdirectory(${KOVA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
unset(CMAKE_DISABLE_FIND_PACKAGE_Python)
# GoogleTest is not what the native build tests: under the sanitizers at full
# optimisation with debug information its one source took 160 s of CPU.
if(NOT WIN32)
  foreach(library gtest gmock gtest_main gmock_main)
    target_compile_options(${library} PRIVATE -O1 -g0)
  endforeach()
endif()

# Seconds a single test case may run before CTest fails it; nothing may hang CI.
set(KOVA_TEST_TIMEOUT 60 CACHE STRING "Default per-test timeout in seconds")

if(WIN32)
  # Every Wine test needs the shared Wine session (display, persistent wineserver);
  # the fixture starts it first and stops it, by process id, when the run ends.
  add_test(NAME kova_wine_session_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
  add_test(NAME kova_wine_session_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
  set_tests_properties(kova_wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
  set_tests_properties(kova_wine_session_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endif()

# A test program's cases run in one process: a Wine process start costs more
# than most cases, and a case that cannot run after another one is a fault of
# the test. KOVA_TEST_PER_CASE=ON registers every case as a test of its own
# instead (a process each), to tell an isolation fault from a real one.
option(KOVA_TEST_PER_CASE "One process per test case instead of per test program" OFF)
# Programs whose cases pass only in a process of their own (each fails after
# other cases of its program): isolation faults to mend, each case a process
# until then. None at present.
set(KOVA_TESTS_PER_CASE)
# The longest programs start first: a fresh build has no CTest timings yet,
# and one of these started last stretches the whole run.
set(KOVA_TESTS_LONG convert_pages_test cd_dialogs_test cd_burn_test app_instance_test audrel_mp3_test)
# Seconds a whole test program may run; each case keeps its own bound
# (KOVA_TEST_TIMEOUT or the program's TIMEOUT), which the test main enforces.
set(KOVA_PROGRAM_TIMEOUT 900 CACHE STRING "Per-program timeout in seconds")

# kova_test(name SOURCES src... [LIBS lib...] [TIMEOUT s] [RESOURCE_LOCK name]
#           [ALONE gtest-filter] [PER_CASE])
# TIMEOUT bounds each case. ALONE names the cases that run with no other test
# beside them: the ones that need the keyboard focus, which a window of a test
# running beside them on the same display takes away. PER_CASE gives each case
# a process of its own, for the programs whose cases truly need one.
function(kova_test name)
  cmake_parse_arguments(T "PER_CASE" "TIMEOUT;RESOURCE_LOCK;ALONE" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${KOVA_TEST_TIMEOUT})
  endif()
  if(KOVA_I686_SET)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${KOVA_I686_TIMEOUT_SCALE}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kova_testmain kova_testsupport GTest::gmock)
  if(KOVA_I686_SET AND NOT name IN_LIST KOVA_I686_TESTS)
    # Still a target, for what its folder adds to it; built only when asked.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set(props)
  if(WIN32)
    list(APPEND props FIXTURES_REQUIRED wine)
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(name IN_LIST KOVA_I686_TESTS)
    list(APPEND props LABELS i686)
  endif()
  if(name IN_LIST KOVA_TESTS_LONG)
    list(APPEND props COST 1000)
  endif()

  if(T_PER_CASE OR KOVA_TEST_PER_CASE OR name IN_LIST KOVA_TESTS_PER_CASE)
    set(discover DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${name}.")
    if(T_ALONE)
      gtest_discover_tests(${name} ${discover} TEST_FILTER "-${T_ALONE}"
        PROPERTIES ${props} TIMEOUT ${T_TIMEOUT})
      gtest_discover_tests(${name} ${discover} TEST_FILTER "${T_ALONE}"
        PROPERTIES ${props} TIMEOUT ${T_TIMEOUT} RUN_SERIAL TRUE)
    else()
      gtest_discover_tests(${name} ${discover} PROPERTIES ${props} TIMEOUT ${T_TIMEOUT})
    endif()
    return()
  endif()

  # --gtest_brief: a failing program's output is its failures, not a line for
  # every case that passed.
  # (A target name as the command: CMake puts the Wine wrapper in front.)
  set(run ${name} --gtest_brief=1)
  set(program_timeout ${KOVA_PROGRAM_TIMEOUT})
  if(KOVA_I686_SET)
    math(EXPR program_timeout "${program_timeout} * ${KOVA_I686_TIMEOUT_SCALE}")
  endif()
  list(APPEND props TIMEOUT ${program_timeout} ENVIRONMENT "KOVA_CASE_TIMEOUT=${T_TIMEOUT}")
  if(T_ALONE)
    add_test(NAME ${name} COMMAND ${run} "--gtest_filter=-${T_ALONE}")
    add_test(NAME ${name}.alone COMMAND ${run} "--gtest_filter=${T_ALONE}")
    set_tests_properties(${name} PROPERTIES ${props})
    set_tests_properties(${name}.alone PROPERTIES ${props} RUN_SERIAL TRUE)
  else()
    add_test(NAME ${name} COMMAND ${run})
    set_tests_properties(${name} PROPERTIES ${props})
  endif()
endfunction()

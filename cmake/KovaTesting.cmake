# Test support: GoogleTest built from Debian's sources for either configuration,
# one shared test main (scratch registry key, temporary folder, message-box seam),
# and kova_test() that registers every test case with CTest with a timeout.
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
add_subdirectory(${KOVA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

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

# kova_test(name SOURCES src... [LIBS lib...] [TIMEOUT s] [RESOURCE_LOCK name]
#           [ALONE gtest-filter])
# ALONE names the cases that run with no other test beside them: the ones that
# need the keyboard focus, which a window of a test running beside them on the
# same display takes away.
function(kova_test name)
  cmake_parse_arguments(T "" "TIMEOUT;RESOURCE_LOCK;ALONE" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${KOVA_TEST_TIMEOUT})
  endif()
  if(KOVA_I686_SET)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${KOVA_I686_TIMEOUT_SCALE}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kova_testmain GTest::gmock)
  if(KOVA_I686_SET AND NOT name IN_LIST KOVA_I686_TESTS)
    # Still a target, for what its folder adds to it; built only when asked.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  if(WIN32)
    set(props TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED wine)
  else()
    set(props TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(name IN_LIST KOVA_I686_TESTS)
    list(APPEND props LABELS i686)
  endif()
  if(T_ALONE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_PREFIX "${name}."
      TEST_FILTER "-${T_ALONE}"
      PROPERTIES ${props})
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_PREFIX "${name}."
      TEST_FILTER "${T_ALONE}"
      PROPERTIES ${props} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_PREFIX "${name}."
      PROPERTIES ${props})
  endif()
endfunction()

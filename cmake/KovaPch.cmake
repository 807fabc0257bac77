# Precompiled headers for the Windows builds.
#
# Nearly all of a Windows translation unit's compile time is the framework and
# the Windows headers behind KovaFx.h (some 160,000 lines a file), and most of
# a test program's is GoogleTest's headers. Each set is precompiled once per
# build folder, and every target compiled with the same usage requirements
# reuses it:
#   kovafx            KovaFx.h, for the targets compiled against the framework
#                     (the framework compiles it for its own sources);
#   kova_pch_fx_test  GoogleTest, GoogleMock and KovaFx.h, for the tests among them;
#   kova_pch_win      windows.h, for the Windows code built without the
#                     framework (the framework's base, the player engine, the
#                     conversion library, the skin's window and player, the
#                     CDDB and CD engine libraries) other than tests: read as
#                     text, windows.h alone is some 5 s of CPU a source,
#                     loaded precompiled 1 s;
#   kova_pch_win_test GoogleTest, GoogleMock and windows.h, for the tests of
#                     that code (the player engine's, the conversion
#                     library's, the skins', the CDDB's, the tools');
#   kova_pch_test     GoogleTest and GoogleMock, for the other tests.
# A precompiled header is forced into every source of its target, so
# portable code, which must not see windows.h, never gets it: only a target
# that takes the framework's usage requirements, or is Windows code (links
# the framework's base or a Windows system library, and is no portable core),
# does. The test harness (kova_testsupport, kova_testmain) is Windows code
# that every test links, so it does not count: a test of portable code keeps
# windows.h out. The native build has no precompiled header: its cores compile
# as they are, under the sanitizers (its tests are batched, below).
#
# GCC uses a precompiled header only where the compile settings it depends on
# match (the framework's -fno-delete-null-pointer-checks, GoogleTest's
# definitions); which is why the variant follows what the target links. Where
# they differ it warns (-Winvalid-pch) and reads the headers as text, so a
# mismatch costs time, never correctness.
#
# Loading a precompiled header is itself the larger part of a small source's
# compile (an empty source takes 2.4 s with the tests' header, 5 s with the
# framework's and the tests' together), so the targets that use one are
# unity builds: their sources compile in batches, each batch one translation unit
# that loads the header once. A batch of eight still leaves enough of them to
# keep two cores busy. Sources of one target therefore share a namespace scope
# in the build: their file-local names must differ.
#
# The native build has none of the precompiled headers, but its test programs
# cost the same way: GoogleTest's templates under the sanitizers took 40-60 s
# of CPU a test target, the native build 2,100 s in all, which on two cores
# ran beside the Wine suite and doubled it. Its tests take the same lower
# optimisation and the same batches as the Windows build's (where those very
# sources are batched already); the portable cores keep their own settings.

# The Windows system libraries our code links: a target that links one (or
# the framework's base, kova_base) is Windows code.
set(KOVA_PCH_WINDOWS_LIBRARIES kova_base kernel32 user32 gdi32 ole32 oleaut32 uuid shell32 shlwapi
    comctl32 comdlg32 winmm ws2_32 dsound dxguid winspool advapi32)
# The test harness every test program links (see above): what it links does
# not make a test Windows code.
set(KOVA_PCH_TEST_HARNESS kova_testsupport kova_testmain)

# kova_pch_links(target OUT_FX OUT_TEST OUT_WIN): whether the target is
# compiled with the framework's and with GoogleTest's usage requirements, and
# whether it is Windows code: what it links itself, and what those libraries
# pass on (a $<LINK_ONLY:...> entry passes on the library but not its compile
# settings, yet still makes the target Windows code).
function(kova_pch_links target out_fx out_test out_win)
  set(fx OFF)
  set(test OFF)
  set(win OFF)
  if(target IN_LIST KOVA_PCH_WINDOWS_LIBRARIES)
    set(win ON)
  endif()
  set(seen)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(item "${CMAKE_MATCH_1}")
      if(item IN_LIST KOVA_PCH_WINDOWS_LIBRARIES)
        set(win ON)
      endif()
      continue()
    endif()
    if(item IN_LIST KOVA_PCH_WINDOWS_LIBRARIES)
      set(win ON)
    endif()
    if(item MATCHES "^\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen OR item IN_LIST KOVA_PCH_TEST_HARNESS)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "kovafx")
      set(fx ON)
    elseif(item STREQUAL "gtest" OR item STREQUAL "gmock")
      set(test ON)
    endif()
    # An outside library's own needs (libsox takes winmm) do not make the
    # portable code that links it Windows code.
    get_target_property(imported ${item} IMPORTED)
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next AND NOT imported)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out_fx} ${fx} PARENT_SCOPE)
  set(${out_test} ${test} PARENT_SCOPE)
  set(${out_win} ${win} PARENT_SCOPE)
endfunction()

# kova_pch_targets(directory OUT): every target built from our own sources.
function(kova_pch_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    string(FIND "${folder}/" "${CMAKE_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      kova_pch_targets(${folder} more)
      list(APPEND targets ${more})
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# kova_pch_header(name lines... OUT): a header of the given include lines in
# the build folder, precompiled in place of the list itself. CMake stamps the
# header it forces into the sources with the time of the first header it
# names; this one changes on disk whenever the list does, so a changed list
# rebuilds the precompiled header instead of leaving the old one in use.
function(kova_pch_header name)
  list(POP_BACK ARGN out)
  list(JOIN ARGN "\n" lines)
  set(header ${CMAKE_BINARY_DIR}/pch/${name}.h)
  file(CONFIGURE OUTPUT ${header} CONTENT "// What ${name} precompiles, in this order.\n${lines}\n" @ONLY)
  set(${out} ${header} PARENT_SCOPE)
endfunction()

# Test code is optimised less than the product it tests: a test source spends
# most of its compile instantiating GoogleTest's templates, and -O1 takes a
# quarter off that (20.8 s to 15.8 s for the shell list's tests) while the
# product's own libraries the tests link keep their optimisation. The
# precompiled headers of the tests are made with the same level, as a
# precompiled header is used only by compiles that match it.
function(kova_pch_test_optimization target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

# kova_pch_unity(target): the target's sources compile in batches (see above).
# In a batch every source is an included file to GCC, which then takes a test
# fixture in an anonymous namespace, the base of each of its TEST_F classes,
# for one shared from a header (-Wsubobject-linkage).
function(kova_pch_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# The native build's tests: batched and optimised as the Windows build's are.
function(kova_native_tests_apply)
  kova_pch_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    kova_pch_links(${target} fx test win)
    if(test)
      kova_pch_test_optimization(${target})
      kova_pch_unity(${target})
    endif()
  endforeach()
endfunction()

function(kova_pch_apply)
  set(stub ${CMAKE_BINARY_DIR}/pch/kova_pch.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Compiles only the precompiled header it is given.\n")
  set(gtest "#include <gtest/gtest.h>" "#include <gmock/gmock.h>")
  # Sockets need winsock2.h before windows.h, which otherwise brings the old
  # winsock.h: the header forced ahead of every source takes that order, for
  # the sources that include winsock2.h first themselves.
  set(win "#include <winsock2.h>" "#include <windows.h>")
  set(fx "#include <winsock2.h>" "#include \"${CMAKE_SOURCE_DIR}/framework/KovaFx.h\"")
  kova_pch_header(kovafx ${fx} fx_header)
  kova_pch_header(kova_pch_fx_test ${gtest} ${fx} fx_test_header)
  kova_pch_header(kova_pch_win ${win} win_header)
  kova_pch_header(kova_pch_win_test ${gtest} ${win} win_test_header)
  kova_pch_header(kova_pch_test ${gtest} test_header)
  target_precompile_headers(kovafx PRIVATE ${fx_header})
  kova_pch_unity(kovafx)

  kova_pch_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL "kovafx" OR
       NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    kova_pch_links(${target} fx test win)
    get_target_property(portable ${target} KOVA_PORTABLE_CORE)
    if(portable)
      set(win OFF)
    endif()
    if(fx AND test)
      set(donor kova_pch_fx_test)
    elseif(fx)
      set(donor kovafx)
    elseif(win AND NOT test)
      set(donor kova_pch_win)
    elseif(win)
      set(donor kova_pch_win_test)
    elseif(test)
      set(donor kova_pch_test)
    else()
      continue()
    endif()
    if(test)
      kova_pch_test_optimization(${target})
    endif()
    if(NOT TARGET ${donor})
      add_library(${donor} OBJECT ${stub})
      if(test)
        kova_pch_test_optimization(${donor})
      endif()
      if(fx)
        target_link_libraries(${donor} PRIVATE kovafx)
      endif()
      if(test)
        target_link_libraries(${donor} PRIVATE GTest::gmock)
      endif()
      if(fx)
        target_precompile_headers(${donor} PRIVATE ${fx_test_header})
      elseif(win AND NOT test)
        target_precompile_headers(${donor} PRIVATE ${win_header})
      elseif(win)
        target_precompile_headers(${donor} PRIVATE ${win_test_header})
      else()
        target_precompile_headers(${donor} PRIVATE ${test_header})
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # A source whose file-local helper has the name of another source's in
    # its target keeps a translation unit of its own (SKIP_UNITY_BUILD_INCLUSION
    # where the target is made): one batch would define the helper twice.
    kova_pch_unity(${target})
  endforeach()
endfunction()
if(WIN32)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kova_pch_apply)
else()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kova_native_tests_apply)
endif()

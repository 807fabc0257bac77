# The CD output: audio CD tracks played on the drive through MCI.
target_sources(playerlib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src/CdOutput.cpp)

if(KOVA_TESTS)
  kova_test(playerlib_cdoutput_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/CdOutputTest.cpp LIBS playerlib
    TIMEOUT 120)
endif()

# The DirectSound output unit.
target_sources(playerlib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/DSoundOuput.cpp)
target_link_libraries(playerlib PUBLIC dsound dxguid)

if(KOVA_TESTS)
  kova_test(playerlib_dsound_test SOURCES tests/DSoundOuputTest.cpp LIBS playerlib RESOURCE_LOCK sound_device
            TIMEOUT 120)
endif()

# The converter's units: the decoder through the conversion class and the
# output that writes files through it.
target_sources(playerlib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/AudiosInputFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/AudiosFileOuputDevice.cpp)

if(KOVA_TESTS)
  kova_test(playerlib_converter_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/ConverterTest.cpp ${PROJECT_SOURCE_DIR}/audrel/tests/SoxTool.cpp
    LIBS playerlib TIMEOUT 180)
  target_include_directories(playerlib_converter_test PRIVATE ${PROJECT_SOURCE_DIR}/audrel/tests)
endif()

# scripts/harness convert runs it; scripts/bench/convert-mp3.sh times it against lame.
add_executable(kova_convert_harness ${CMAKE_CURRENT_LIST_DIR}/../harness/ConvertHarness.cpp)
target_link_libraries(kova_convert_harness PRIVATE playerlib)

# The player: event loop, dispatch and the pipeline of an item.
target_sources(playerlib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/PlayerPipeline.cpp
)

if(KOVA_TESTS)
  kova_test(playerlib_player_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/PlayerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../tests/PlayerTestKit.cpp
    LIBS playerlib
    TIMEOUT 60)
endif()

# The same with the real units, on generated MP3 and MP2 files.
if(KOVA_TESTS)
  kova_test(playerlib_player_road_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/PlayerRoadTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../tests/PlayerTestKit.cpp
            ${PROJECT_SOURCE_DIR}/audrel/tests/SoxTool.cpp
    LIBS playerlib TIMEOUT 120)
  target_include_directories(playerlib_player_road_test PRIVATE ${PROJECT_SOURCE_DIR}/audrel/tests)
endif()

# The waveOut output's helpers: the mixer volume and the debug text sink.
if(KOVA_TESTS)
  kova_test(playerlib_mixer_trace_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/MixerTraceTest.cpp LIBS playerlib)
endif()

# scripts/bench/player.sh runs it.
add_executable(player_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/../bench/PlayerBench.cpp)
target_link_libraries(player_bench PRIVATE playerlib)

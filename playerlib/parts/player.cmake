# The player: event loop, dispatch and the pipeline of an item.
target_sources(playerlib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/PlayerPipeline.cpp
)

if(KOVA_TESTS)
  kova_test(playerlib_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/PlayerTest.cpp LIBS playerlib
    TIMEOUT 60)
endif()

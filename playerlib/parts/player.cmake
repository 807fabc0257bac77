# The player: event loop, dispatch and the pipeline of an item.
target_sources(playerlib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/PlayerPipeline.cpp
)

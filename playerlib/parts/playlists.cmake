# The playlist manager; its file formats and tag reader are the portable
# playlistcore (src/playlist).
target_sources(playerlib PRIVATE src/PlayListManager.cpp)
target_link_libraries(playerlib PUBLIC playlistcore)

if(KOVA_TESTS)
  kova_test(playerlib_playlist_test
    SOURCES tests/PlayListManagerTest.cpp tests/PlayListFilesTest.cpp
    LIBS playerlib TIMEOUT 120)
endif()

add_executable(playlist_bench EXCLUDE_FROM_ALL bench/PlayListBench.cpp)
target_link_libraries(playlist_bench PRIVATE playerlib)

# Cross toolchain: 32-bit Windows through mingw-w64 (posix threads flavour,
# which has std::thread and std::mutex). Every exe and test runs through Wine.
set(KOVA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/kova-wine)

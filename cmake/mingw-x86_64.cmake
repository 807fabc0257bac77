# Cross toolchain for the 64-bit test build: Kova ships as 32-bit code, but some
# machines (virtual machines without 32-bit user mode) cannot execute it, not even
# under Wine; there the suite runs this build under 64-bit Wine instead.
set(KOVA_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/kova-wine --win64)

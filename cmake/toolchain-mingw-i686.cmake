# The 32-bit Windows DLL and its tests:
#   cmake -S . -B build-win -G Ninja --toolchain cmake/toolchain-mingw-i686.cmake -DPFS_BUILD_CLI=OFF
set(PFS_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

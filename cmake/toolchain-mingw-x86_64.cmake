# The 64-bit Windows converter, its library and the filter:
#   cmake -S . -B build-win64 -G Ninja --toolchain cmake/toolchain-mingw-x86_64.cmake
set(PFS_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

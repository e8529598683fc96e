# The filter and its tests as 32-bit Linux programs (Debian's g++-multilib),
# where the instance record has exactly the layout a 32-bit host expects.
#   cmake -S . -B build-linux32 -G Ninja --toolchain cmake/toolchain-linux-i686.cmake -DPFS_BUILD_CLI=OFF
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# What the Windows toolchains share: Debian's mingw-w64 for the triplet in
# PFS_MINGW_TRIPLET, its posix-thread variant (std::thread, and GoogleTest's
# std::mutex, which the win32-thread variant lacks), and the cross-built
# libraries under /usr/TRIPLET (libz-mingw-w64-dev). Tests run under Wine
# (tests/wine.sh).
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${PFS_MINGW_TRIPLET})
set(CMAKE_C_COMPILER ${PFS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PFS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PFS_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PFS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ runtimes and zlib linked in, so that every binary imports
# only system DLLs and the DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
# pkg-config finds the cross-built libraries (zlib.pc) and none of the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${PFS_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

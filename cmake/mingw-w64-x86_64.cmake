# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (package mingw-w64). The posix-thread
# compilers, because std::thread, std::mutex and the Qt build need them. Programs (moc, ca65, the
# host's cmake) come from the build machine; libraries, headers and packages only from the target's
# roots: the mingw sysroot, and whatever prefixes are appended to CMAKE_FIND_ROOT_PATH (the static
# Qt, expat and GoogleTest that tools/setup-windows builds).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

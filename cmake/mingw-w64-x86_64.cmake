# Cross-builds the Windows program with Debian's mingw-w64 (posix threads: std::thread and friends).
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORKVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORKVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORKVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TORKVANE_MINGW_TRIPLE}-windres)

# Libraries and headers from the mingw-w64 sysroot only; programs (python3, the host tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TORKVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

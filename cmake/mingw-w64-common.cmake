# What both MinGW-w64 toolchain files share; SOLVANTO_MINGW_TRIPLE names the
# target (x86_64-w64-mingw32 or i686-w64-mingw32).
set(CMAKE_C_COMPILER ${SOLVANTO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SOLVANTO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SOLVANTO_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot only (the Windows system
# and OpenGL import libraries); programs such as javac from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SOLVANTO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
# The -posix compilers give std::thread and std::mutex, which JUCE needs.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (QUELLOR_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${QUELLOR_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${QUELLOR_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${QUELLOR_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree and the prefixes given in CMAKE_PREFIX_PATH;
# build tools such as juceaide stay native.
list (APPEND CMAKE_FIND_ROOT_PATH /usr/${QUELLOR_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The plug-in must load on a Windows machine without MinGW's runtime DLLs next to it.
set (QUELLOR_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set (CMAKE_EXE_LINKER_FLAGS_INIT "${QUELLOR_MINGW_STATIC_RUNTIME}")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${QUELLOR_MINGW_STATIC_RUNTIME}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${QUELLOR_MINGW_STATIC_RUNTIME}")

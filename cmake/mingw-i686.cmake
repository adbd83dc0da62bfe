# Cross-compiles the converter into a 32-bit Windows console program with
# Debian's MinGW-w64 (package g++-mingw-w64-i686); the windows-i686 preset
# uses it:
#
#   cmake --preset windows-i686 && cmake --build --preset windows-i686
#
# The posix thread variant is used: a run of several files converts them on
# std::thread, which Debian's win32 variant (GCC 12) does not provide; the
# winpthread library is linked in statically. Set QUOLVEX_MINGW_THREADS=win32
# to try the other variant.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUOLVEX_MINGW_PREFIX i686-w64-mingw32)
if(NOT DEFINED QUOLVEX_MINGW_THREADS)
  set(QUOLVEX_MINGW_THREADS posix)
endif()

find_program(CMAKE_C_COMPILER NAMES ${QUOLVEX_MINGW_PREFIX}-gcc-${QUOLVEX_MINGW_THREADS} ${QUOLVEX_MINGW_PREFIX}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${QUOLVEX_MINGW_PREFIX}-g++-${QUOLVEX_MINGW_THREADS} ${QUOLVEX_MINGW_PREFIX}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${QUOLVEX_MINGW_PREFIX}-windres)
find_program(CMAKE_AR NAMES ${QUOLVEX_MINGW_PREFIX}-ar)
find_program(CMAKE_RANLIB NAMES ${QUOLVEX_MINGW_PREFIX}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${QUOLVEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A console program that runs alone: the C++ and GCC runtimes are linked in,
# only system DLLs stay dynamic.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets the compare script run the cross-built program under Wine.
find_program(QUOLVEX_WINE NAMES wine)
if(QUOLVEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUOLVEX_WINE})
endif()

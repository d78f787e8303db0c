# Cross-builds the Windows programs on Linux with MinGW-w64; the tests then run under wine:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: with the win32 thread model GCC 12 has no std::mutex, which GoogleTest
# needs. Only x86_64, since a 32-bit program does nothing under a wine without wine32.
set(FOLION_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FOLION_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FOLION_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FOLION_MINGW_TRIPLE}-windres)
# Without it windres reads the .rc as cp1252 and the Chinese captions turn to mojibake.
set(CMAKE_RC_FLAGS_INIT "--codepage=65001")

# Libraries and headers come from the MinGW-w64 tree only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${FOLION_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime, so that each .exe needs no DLL beside it, only the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the test programs through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

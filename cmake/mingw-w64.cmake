# Cross-builds the Windows programs (64-bit) with Debian's mingw-w64, POSIX
# thread model (std::thread, std::mutex). The C and C++ runtimes are linked
# in statically, so each .exe runs alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESMAR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESMAR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESMAR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KESMAR_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESMAR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests of the Windows build run under Wine, in the test prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

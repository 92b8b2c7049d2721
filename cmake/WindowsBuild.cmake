# The Windows build (cmake/mingw-w64.cmake): the driver on the Windows serial
# calls and the programs on it, with their tests, which ctest runs under Wine
# (scripts/wine-run.sh; scripts/test-windows.sh runs the whole stage).

# GoogleTest from the sources Debian ships, built for Windows alongside (it
# names its targets GTest::gtest and GTest::gtest_main itself).
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Linux programs the Wine tests need beside the Windows ones (the virtual
# dispenser's port host): the bin folder of a Linux build of this tree.
set(KESMAR_LINUX_TOOLS "" CACHE PATH "Folder of the Linux build's kesmar-wine-ports")

# The Wine prefix the tests run in (scripts/wine-run.sh makes it on first use).
set(KESMAR_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all)

add_subdirectory(dispenser)
add_subdirectory(journal)
add_subdirectory(console/core)
add_subdirectory(console/win32)
add_subdirectory(simulator)
add_subdirectory(bench)
add_subdirectory(tests/support)
add_subdirectory(tests/driver)
add_subdirectory(tests/windows)
add_subdirectory(packaging/windows)

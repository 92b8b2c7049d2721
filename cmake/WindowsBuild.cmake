# The Windows build (cmake/mingw-w64.cmake): the driver on the Windows serial
# calls and the programs on it, with their tests, which ctest runs under Wine
# (scripts/wine-run.sh; scripts/test-windows.sh runs the whole stage).

# GoogleTest from the sources Debian ships, built for Windows alongside (it
# names its targets GTest::gtest and GTest::gtest_main itself). A build for
# the ZIP alone (BUILD_TESTING off) needs neither it nor the tests.
if(BUILD_TESTING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Linux programs the Wine tests need beside the Windows ones (the virtual
# dispenser, its port host, the command line's test driver): a Linux build
# of this tree.
set(KESMAR_LINUX_BUILD "" CACHE PATH "Linux build folder with kesmar-wine-ports, kesmar-sim and kesmar_cli_wine_tests")

# The Wine prefix the tests run in (scripts/wine-run.sh makes it on first use).
set(KESMAR_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all)

# The command line's header-only libraries, from Debian's packages, through
# a folder of their own: all of /usr/include would put the Linux C headers
# before mingw-w64's.
set(kesmar_header_only ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${kesmar_header_only})
foreach(folder CLI nlohmann)
  file(CREATE_LINK /usr/include/${folder} ${kesmar_header_only}/${folder} SYMBOLIC)
endforeach()
foreach(library CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${library} INTERFACE IMPORTED)
  set_target_properties(${library} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${kesmar_header_only})
endforeach()

# Resources: the console's icon, and each program's version and manifest.
enable_language(RC)
include(cmake/WindowsResources.cmake)

add_subdirectory(language)
add_subdirectory(options)
add_subdirectory(ports)
add_subdirectory(serial)
add_subdirectory(dispenser)
add_subdirectory(journal)
add_subdirectory(session)
add_subdirectory(console/core)
add_subdirectory(console/win32)
add_subdirectory(cli)
add_subdirectory(simulator)
if(BUILD_TESTING)
  add_subdirectory(bench)
  add_subdirectory(tests/support)
  add_subdirectory(tests/driver)
  add_subdirectory(tests/options)
  add_subdirectory(tests/windows)
endif()
add_subdirectory(packaging/windows)

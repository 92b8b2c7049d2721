# The Debian package: `cpack -G DEB` in a build tree (Release, so the programs
# are optimised; CPack strips them either way).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KESMAR_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Tovrin Kesmar test console developers")
set(CPACK_PACKAGE_CONTACT "${KESMAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test console for a two-cassette banknote dispenser")
set(CPACK_PACKAGE_DESCRIPTION
"A desktop tool with which a service technician tests a Tovrin Kesmar
two-cassette banknote dispenser on a serial port: status, purge, one-bill
tests of each cassette and dispensing of 1 to 60 notes, each step logged.

kesmar-cli runs the same commands from the command line, for scripted
checks and the burn-in of many dispensers at once, with JSON output and
port diagnostics. kesmar-sim, a virtual dispenser on a pseudo-terminal,
lets both be tried without hardware.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KESMAR_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time libraries are read off the programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The console's Info menu hands its mail and web links to xdg-open; Qt's own
# dialogs and buttons in the console speak Russian with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")

include(CPack)

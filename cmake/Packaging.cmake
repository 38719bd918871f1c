# Installation, and the Debian package that `cmake --build BUILD --target package` writes
# into BUILD as talven_<version>_<architecture>.deb.

# talven-pack finds its hosts in ../lib/talven/ from its own folder, whatever the prefix.
set(TALVEN_HOST_FOLDER lib/talven)

install(TARGETS talven-pack talven-skinview RUNTIME DESTINATION bin)
install(TARGETS talven Morvane.exe RUNTIME DESTINATION ${TALVEN_HOST_FOLDER})
# A file, not a target, so never stripped: stripping would cut off the runtime appended to it.
install(PROGRAMS ${PROJECT_BINARY_DIR}/bin/talven-standalone DESTINATION ${TALVEN_HOST_FOLDER})

# The demo package's sources; its runner archive takes the engine from lib/talven/.
install(FILES ${PROJECT_SOURCE_DIR}/demo/config.ini DESTINATION share/talven/demo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/macros ${PROJECT_SOURCE_DIR}/demo/plugins
                  ${PROJECT_SOURCE_DIR}/demo/window ${PROJECT_SOURCE_DIR}/demo/runner
        DESTINATION share/talven/demo)

# Manual pages, compressed as Debian keeps them (no name or time in the gzip header).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_files)
foreach(program talven talven-pack talven-skinview Morvane.exe)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${page}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND packaging_files ${page}.gz)
  install(FILES ${page}.gz DESTINATION share/man/man1)
endforeach()

# talven-skinview in the desktop's menu, with the program's icon at the theme's size.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(skinview_icon ${PROJECT_BINARY_DIR}/packaging/talven-skinview.png)
# Makefiles, unlike Ninja, do not make an output's folder.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${skinview_icon}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/res/icons/draw_icons.py --size 128 --icon 128 ${skinview_icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/res/icons/draw_icons.py
  VERBATIM)
list(APPEND packaging_files ${skinview_icon})
add_custom_target(packaging_files ALL DEPENDS ${packaging_files})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/talven-skinview.desktop DESTINATION share/applications)
install(FILES ${skinview_icon} DESTINATION share/icons/hicolor/128x128/apps)

set(TALVEN_PACKAGE_MAINTAINER "Talven maintainers <maintainers@users.noreply.c-seed-3cfaa5d4.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "standalone macro runner for Linux, with its package builder")
set(CPACK_PACKAGE_DESCRIPTION
    "Talven runs packages of macros in a small skinned window with one page per macro.
A package author runs talven-pack to make one executable that carries a
configuration, macros, plug-ins, window files and the runner engine. By default the
packed program carries its whole runtime and starts on any x86-64 Linux desktop with
an X server; with --system-libraries it is small and uses the libraries this package
depends on.
.
This package holds talven-pack, the hosts it copies (talven, talven-standalone), the
reference runner engine Morvane.exe, talven-skinview to look at a skin's dialogs, and
the sources of a demo package in /usr/share/talven/demo.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The architecture is dpkg's (CPack asks dpkg --print-architecture); the shared libraries
# come from dpkg-shlibdeps. What the programs load by name at run time it cannot see: Qt's
# X11 platform plug-in and the fonts the skin's faces map to (one of them with Chinese).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk")
# Links from the pages open with the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

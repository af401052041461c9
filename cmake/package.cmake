# `cpack -G DEB` in the build tree: two Debian packages, under /usr: kivo,
# the door (what cmake/install.cmake installs), and libkivodoor-dev, the door
# kit (cmake/kit_install.cmake) for sysops who write doors of their own. The
# door's dependencies are found by dpkg-shlibdeps from the shared libraries
# the door binary is linked with, so they follow the link (none for a static
# door, libc, libstdc++ and ncursesw for a dynamic one).
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "BBS Kivo")
set(CPACK_PACKAGE_CONTACT "BBS Kivo maintainers <kivo@localhost>"
    CACHE STRING "The Debian package's maintainer")
# Each package's summary is the first line of its own description below
# (CPack would put one common summary in front of both).
set(door_package_summary "slide-show door for a Linux BBS")
# The extended description, as Debian wants it: lines shorter than 80.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "BBS Kivo is a door: a program that a bulletin-board system starts for one"
  "caller. It reads who is calling from the drop file the BBS wrote (DOOR.SYS,"
  "DOOR32.SYS and others), talks to the caller on standard input and output,"
  "on the caller's telnet socket handed over by the BBS, or on a serial port,"
  "in the PC character set or in UTF-8 for callers whose terminals expect it,"
  "shows a title screen and numbered ANSI pages, keeps a reader log and writes"
  "the drop file back. The sysop's view with a two-line status display"
  "appears on the door's terminal when it has one; from any other terminal"
  "the sysop watches and types on a node with kivo --console.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package's door is stripped whatever the build type (RelWithDebInfo,
# the build scripts' default, leaves the debugging data in the build tree's).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Without these two tools CPack would build the package with no dependencies
# at all, which installs and then fails to start on a machine without them.
find_program(DOOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(DOOR_FILE_TOOL file)
if(NOT DOOR_DPKG_SHLIBDEPS OR NOT DOOR_FILE_TOOL)
  message(WARNING "cpack -G DEB needs dpkg-shlibdeps (dpkg-dev) and file to "
                  "find the package's dependencies; scripts/setup.sh installs them")
endif()

# One package per install component: "door" is the kivo package as it has
# always been, "dev" the kit.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL door dev)
set(CPACK_DEBIAN_DOOR_PACKAGE_NAME kivo)
set(CPACK_DEBIAN_DOOR_DESCRIPTION "${door_package_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkivodoor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The kit is static archives and headers: nothing for dpkg-shlibdeps to
# find. A door linked with it needs ncursesw's development files.
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libncurses-dev")
string(JOIN "\n" CPACK_DEBIAN_DEV_DESCRIPTION
  "door kit of BBS Kivo: build BBS doors in C++"
  "The framework BBS Kivo is built on, as a C++20 library: one call runs a"
  "door's whole program (command line, drop file in nine formats, the link to"
  "the caller, terminal detection, the sysop's local screen and node console,"
  "hang-up and time limits, the drop file written back). Colour output with"
  "inline codes, input, file display and files shared between nodes, with a"
  "test kit that runs a whole call in a test's process. CMake package"
  "KivoDoor, pkg-config module kivodoor; see writing-a-door.md.")

include(CPack)

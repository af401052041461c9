# What `cmake --install` puts where, under any CMAKE_INSTALL_PREFIX: the door
# in bin/, the demo pages with a sample configuration and drop file in
# share/kivo/ (a sysop copies them into the door's directory, where the door
# reads its pages and writes its log), the manual page kivo(1) and the
# README. Nothing of the tests, the benchmarks or the fuzz targets.
include(GNUInstallDirs)

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB door_demo_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo/*.dat)
install(FILES ${door_demo_pages} demo/kivo.cfg demo/DOOR.SYS
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kivo)

# The manual page names the installed paths, which are known only when it
# is installed (cmake --install --prefix, or /usr for the Debian package), so
# it is filled in then. Manual pages are installed compressed, as man(1) and
# Debian expect; -n keeps the time stamp out, so the same page gives the
# same bytes.
set(door_man_page ${CMAKE_CURRENT_BINARY_DIR}/man/kivo.1)
install(CODE "
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  foreach(dir DATADIR DOCDIR)
    set(path [[${CMAKE_INSTALL_DATADIR}]])
    if(dir STREQUAL DOCDIR)
      set(path [[${CMAKE_INSTALL_DATADIR}/doc]])
    endif()
    if(NOT IS_ABSOLUTE \${path})
      set(path \${CMAKE_INSTALL_PREFIX}/\${path})
    endif()
    set(KIVO_\${dir} \${path}/kivo)
  endforeach()
  configure_file([[${CMAKE_CURRENT_SOURCE_DIR}/man/kivo.1.in]] [[${door_man_page}]] @ONLY)
  execute_process(COMMAND gzip -9 -n -f [[${door_man_page}]] RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"gzip of the manual page failed: \${rc}\")
  endif()
")
install(FILES ${door_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivo)

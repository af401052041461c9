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

# The manual page names the installed paths. The build tree has one for the
# configured prefix, so that `man build/man/kivo.1` reads it before any
# install; `cmake --install --prefix` (or /usr for the Debian package) fills
# in its own paths when it installs the page. Manual pages are installed
# compressed, as man(1) and Debian expect; -n keeps the time stamp out, so
# the same page gives the same bytes. Each install makes its page in a
# directory of its own, so that installs running at once (the tests do) and
# the build tree's page never meet.
set(KIVO_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/kivo)
set(KIVO_DOCDIR ${CMAKE_INSTALL_FULL_DATADIR}/doc/kivo)
configure_file(man/kivo.1.in ${CMAKE_CURRENT_BINARY_DIR}/man/kivo.1 @ONLY)
unset(KIVO_DATADIR)
unset(KIVO_DOCDIR)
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
  string(RANDOM LENGTH 12 tag)
  set(made \"${CMAKE_CURRENT_BINARY_DIR}/man/install-\${tag}\")
  configure_file([[${CMAKE_CURRENT_SOURCE_DIR}/man/kivo.1.in]] \${made}/kivo.1 @ONLY)
  execute_process(COMMAND gzip -9 -n -f \${made}/kivo.1 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"gzip of the manual page failed: \${rc}\")
  endif()
  set(mandir [[${CMAKE_INSTALL_MANDIR}]])
  if(NOT IS_ABSOLUTE \${mandir})
    set(mandir \${CMAKE_INSTALL_PREFIX}/\${mandir})
  endif()
  file(INSTALL DESTINATION \${mandir}/man1 TYPE FILE FILES \${made}/kivo.1.gz)
  file(REMOVE_RECURSE \${made})
")

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivo)

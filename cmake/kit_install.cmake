# The door kit, installed like a library beside the door: the public headers
# (include/kivo/), the framework in one static archive (libkivodoor.a, so a
# door links one library and no link order matters), the test kit's archive
# (libkivodoor_testing.a), a CMake package (find_package(KivoDoor) gives
# KivoDoor::door and KivoDoor::testing) and a pkg-config file (kivodoor).
# All of it is the "dev" component, packaged as libkivodoor-dev; the door's
# own files are the "door" component.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Lowest layer first; the archive holds every member of each.
set(door_kit_libraries console support scrsave serial base getsys putsys dropfile display
    clreol lines nodeconsole jmblin)

# Merges the members of several static libraries into one archive with ar's
# MRI script, which keeps members of the same name from different folders.
function(door_merged_archive target output)
  set(script "CREATE ${output}\n")
  foreach(lib ${ARGN})
    string(APPEND script "ADDLIB $<TARGET_FILE:${lib}>\n")
  endforeach()
  string(APPEND script "SAVE\nEND\n")
  file(GENERATE OUTPUT ${output}.mri CONTENT "${script}")
  file(GENERATE OUTPUT ${output}.sh CONTENT "rm -f '${output}' && exec '${CMAKE_AR}' -M < '${output}.mri'\n")
  add_custom_command(OUTPUT ${output}
                     COMMAND sh ${output}.sh
                     DEPENDS ${ARGN} ${output}.mri ${output}.sh
                     COMMENT "Merging the door kit's archive ${output}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

set(door_kit_dir ${CMAKE_CURRENT_BINARY_DIR}/kit)
door_merged_archive(kivodoor_archive ${door_kit_dir}/libkivodoor.a ${door_kit_libraries})

# ncursesw by library name, as the door itself links it: a static link of a
# door takes the archives, any other link the shared libraries.
set(door_kit_link_names "")
foreach(lib ${NCURSESW_LIBRARIES})
  list(APPEND door_kit_link_names ${lib})
endforeach()
list(JOIN door_kit_link_names ";" DOOR_KIT_LINK_LIBRARIES)
set(door_kit_libs_flags "")
foreach(lib ${door_kit_link_names})
  string(APPEND door_kit_libs_flags " -l${lib}")
endforeach()

install(DIRECTORY include/kivo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
        FILES_MATCHING PATTERN "*.h")
install(FILES ${door_kit_dir}/libkivodoor.a DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
if(TARGET kivodoor_testing)
  install(TARGETS kivodoor_testing ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  set(DOOR_KIT_HAS_TESTING ON)
else()
  set(DOOR_KIT_HAS_TESTING OFF)
endif()

set(door_kit_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KivoDoor)
configure_package_config_file(cmake/KivoDoorConfig.cmake.in ${door_kit_dir}/KivoDoorConfig.cmake
                              INSTALL_DESTINATION ${door_kit_cmake_dir}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${door_kit_dir}/KivoDoorConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${door_kit_dir}/KivoDoorConfig.cmake ${door_kit_dir}/KivoDoorConfigVersion.cmake
        cmake/KivoDoorStatic.cmake
        DESTINATION ${door_kit_cmake_dir} COMPONENT dev)

# The pkg-config file finds its prefix from where it lies (${pcfiledir}), so
# it holds under any --prefix given at install time.
file(RELATIVE_PATH door_kit_pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" door_kit_pc_up "${door_kit_pc_up}")
configure_file(cmake/kivodoor.pc.in ${door_kit_dir}/kivodoor.pc @ONLY)
install(FILES ${door_kit_dir}/kivodoor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

# The door author's guide goes with the kit.
install(FILES docs/writing-a-door.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libkivodoor-dev
        COMPONENT dev)

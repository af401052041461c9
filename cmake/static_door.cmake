# The door binary is linked statically where the static C and C++ libraries
# and ncursesw's archives are installed. A call then starts without the
# dynamic loader (no shared libraries to map and relocate before the first
# byte reaches the caller), and only the code pages a call runs are ever
# mapped: ncurses is in the binary but paged in only when there is a
# terminal to draw on. Builds with sanitizers, which cannot link statically,
# and machines without the archives link the door dynamically.
option(DOOR_STATIC "Link the kivo binary statically when the machine can" ON)

string(TOUPPER "${CMAKE_BUILD_TYPE}" door_build_type)
set(door_all_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${door_build_type}} \
${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${door_build_type}}")

set(door_static_reason "")
if(NOT DOOR_STATIC)
  set(door_static_reason "DOOR_STATIC is off")
elseif(door_all_flags MATCHES "-fsanitize")
  set(door_static_reason "a sanitizer build")
else()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  set(CMAKE_REQUIRED_LIBRARIES ${NCURSESW_LIBRARIES})
  check_cxx_source_compiles([[
    #include <curses.h>
    #include <string>
    int main(int argc, char**) { std::string s(argc, 'x'); return s.size() > 1 ? !has_colors() : 0; }
  ]] DOOR_CAN_LINK_STATIC)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(NOT DOOR_CAN_LINK_STATIC)
    set(door_static_reason "no static C, C++ or ncursesw libraries")
  endif()
endif()

# The first exception (the one that ends every call) must not sort the
# program's unwind entries: about 11 million instructions of a call's 13.
# The start files of a plain static link register those entries, and the
# unwinder sorts them all before its first search. Linked with the start
# files of a dynamic one (static_door_start_files.gcc) and a PT_GNU_EH_FRAME header,
# the static binary registers nothing and the unwinder binary-searches the
# header's table instead. A static PIE finds its frames the same way, but it
# writes the relocations it applies to itself at its start into pages that
# then stay private to each node (about 40 kB a node) and it maps more of
# itself over a call; it is the fall-back where the first form does not
# link or does not catch an exception. Each form is tried by building and
# running a program that throws and catches.
set(door_static_link -static)
if(door_static_reason STREQUAL "")
  include(CheckCXXSourceRuns)
  set(door_start_files "${CMAKE_CURRENT_LIST_DIR}/static_door_start_files.gcc")
  foreach(candidate "-static;-specs=${door_start_files};-Wl,--eh-frame-hdr"
                    "-static-pie;-Wl,-z,pack-relative-relocs" "-static-pie")
    string(REPLACE "${door_start_files}" "start_files" door_check "${candidate}")
    string(MAKE_C_IDENTIFIER "DOOR_RUNS_LINKED_${door_check}" door_check)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${candidate})
    set(CMAKE_REQUIRED_LIBRARIES ${NCURSESW_LIBRARIES})
    check_cxx_source_runs([[
      #include <curses.h>
      #include <stdexcept>
      #include <string>
      int main(int argc, char**) {
        try { if (argc < 5) throw std::runtime_error("x"); } catch (const std::exception&) {
          std::string s(argc, 'x');
          return s.size() > 5 ? !has_colors() : 0;
        }
        return 1;
      }
    ]] ${door_check})
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_LIBRARIES)
    if(${door_check})
      set(door_static_link ${candidate})
      break()
    endif()
  endforeach()
endif()

target_link_options(kivo PRIVATE -Wl,--gc-sections)
if(door_static_reason STREQUAL "")
  target_link_options(kivo PRIVATE ${door_static_link})
else()
  message(STATUS "kivo is linked dynamically: ${door_static_reason}")
endif()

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

# Linked as a static PIE where the toolchain can: its start files let the
# unwinder find a frame through the binary-searchable table of the
# PT_GNU_EH_FRAME header. Those of a plain static binary register the
# frames instead, and the first exception (the one that ends every call)
# would sort all the program's unwind entries first: about 11 million
# instructions of a call's 13. The relocations the static PIE applies to
# itself at its start are packed (DT_RELR), so that start reads and writes
# as few pages as the plain static binary's.
set(door_static_link -static)
if(door_static_reason STREQUAL "")
  foreach(candidate "-static-pie;-Wl,-z,pack-relative-relocs" "-static-pie")
    string(MAKE_C_IDENTIFIER "DOOR_CAN_LINK_${candidate}" door_check)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${candidate})
    set(CMAKE_REQUIRED_LIBRARIES ${NCURSESW_LIBRARIES})
    check_cxx_source_compiles([[
      #include <curses.h>
      #include <stdexcept>
      #include <string>
      int main(int argc, char**) {
        try { if (argc > 5) throw std::runtime_error("x"); } catch (...) { return 1; }
        std::string s(argc, 'x');
        return s.size() > 1 ? !has_colors() : 0;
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

# kivodoor_static_link(<target>): the door is linked statically where the
# machine has the static C, C++ and ncursesw libraries, so a call starts
# without the dynamic loader and the binary runs on any board of the same
# architecture; unused code is left out of the link. Sanitizer builds and
# machines without the archives link it dynamically (a status line says so).
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

function(kivodoor_static_link target)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
    message(STATUS "${target} is linked dynamically: a sanitizer build")
    return()
  endif()
  get_target_property(libs KivoDoor::door INTERFACE_LINK_LIBRARIES)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  set(CMAKE_REQUIRED_LIBRARIES ${libs})
  check_cxx_source_compiles([[
    #include <string>
    int main(int argc, char**) { std::string s(argc, 'x'); return static_cast<int>(s.size()) - 1; }
  ]] KIVODOOR_CAN_LINK_STATIC)
  if(KIVODOOR_CAN_LINK_STATIC)
    target_link_options(${target} PRIVATE -static)
  else()
    message(STATUS "${target} is linked dynamically: no static C, C++ or ncursesw libraries")
  endif()
endfunction()

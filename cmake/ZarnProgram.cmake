# zarn_add_program(<name> SOURCES <files...> [OWN_WINMAIN])
# An executable on the shell and the engine. OWN_WINMAIN: the program brings its own WinMain
# (a loop variant) instead of the shell's standard one. The same in Zarn's own tree, under
# add_subdirectory and from find_package(Zarn): the targets carry the include folders.
function(zarn_add_program name)
  cmake_parse_arguments(ARG "OWN_WINMAIN" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OWN_WINMAIN)
    target_link_libraries(${name} PRIVATE Zarn::shell_own_winmain)
  else()
    target_link_libraries(${name} PRIVATE Zarn::shell)
  endif()
endfunction()

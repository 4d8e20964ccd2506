# zarn_add_program(<name> SOURCES <files...> [OWN_WINMAIN])
# An executable on the shell and the engine. OWN_WINMAIN: the program brings its own WinMain
# (a loop variant) instead of the shell's standard one.
function(zarn_add_program name)
  cmake_parse_arguments(ARG "OWN_WINMAIN" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zarn_shell zarn_engine zarn_entry)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/programs/common)
  if(NOT ARG_OWN_WINMAIN)
    target_link_libraries(${name} PRIVATE zarn_winmain)
  endif()
endfunction()

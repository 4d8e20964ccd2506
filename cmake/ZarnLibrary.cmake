# zarn_library(<name> DIR <folders...> [EXCLUDE <regex>] [PUBLIC_INCLUDE <dir>]
#              [PRIVATE_INCLUDE <dirs...>] DEPS <libs...> [PRIVATE_DEPS <libs...>])
# A static library of every .cpp file in its folders (new files are picked up by themselves),
# less those whose path matches EXCLUDE. PUBLIC_INCLUDE serves the build tree only: installed,
# every library's headers lie under one include folder.
function(zarn_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIR;PUBLIC_INCLUDE;PRIVATE_INCLUDE;DEPS;PRIVATE_DEPS"
                        ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIR})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    # Nothing built here yet: an empty library keeps the dependency graph whole.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_compile_features(${name} PUBLIC cxx_std_17)
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ARG_PUBLIC_INCLUDE}>)
  endif()
  if(ARG_PRIVATE_INCLUDE)
    target_include_directories(${name} PRIVATE ${ARG_PRIVATE_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

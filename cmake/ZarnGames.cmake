# ZARN_GAME_NAMES: the games in programs/games.txt, the one list that the build, makedata's
# targets, the tests and scripts/run.sh all read. One name a line; '#' starts a comment.
set(ZARN_GAME_LIST_FILE ${CMAKE_CURRENT_LIST_DIR}/../programs/games.txt)
file(STRINGS ${ZARN_GAME_LIST_FILE} _zarn_game_lines)
set(ZARN_GAME_NAMES "")
foreach(_line ${_zarn_game_lines})
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "")
    continue()
  endif()
  if(NOT _line MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "${ZARN_GAME_LIST_FILE}: '${_line}' is not a game's name "
                        "(lower-case letters, digits and _)")
  endif()
  list(APPEND ZARN_GAME_NAMES ${_line})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZARN_GAME_LIST_FILE})

# zarn_game_title(<out> <game>): the game's name with a capital, as its makedata source and
# its test are named (wendle: Wendle).
function(zarn_game_title out game)
  string(SUBSTRING ${game} 0 1 first)
  string(SUBSTRING ${game} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(${out} ${first}${rest} PARENT_SCOPE)
endfunction()

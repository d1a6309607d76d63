# The floor check on small trees of its own: a clean tree passes, and each kind of
# forbidden include is refused with a message that names it.
#   cmake -DSOURCE_DIR=<src> -DWORK_DIR=<scratch> -P refusals.cmake
set(check "${SOURCE_DIR}/../cmake/check_floors.cmake")
set(floors "${SOURCE_DIR}/floors.txt")

# name | file written | its line | expected message (empty: must pass)
set(cases
  "clean|gfx2d/a.cpp|#include \"core/globals.h\"|"
  "same floor|gfx2d/b.cpp|#include \"audio/sound_player.h\"|"
  "upward|gfx2d/c.h|#include \"scene/base_scene.h\"|stands above it"
  "upward far|platform/d.cpp|#include \"app/startup.h\"|stands above it"
  "unknown folder|script/e.cpp|#include \"nowhere/x.h\"|stands on no floor"
  "folder off the table|extra/f.cpp|#include \"core/globals.h\"|stands on no floor"
  "platform library above platform|core/g.cpp|#include <SDL2/SDL.h>|belongs under the platform layer"
  "platform library in platform|platform/h.cpp|#include <SDL2/SDL.h>|"
  "entry point on top|main.cpp|#include \"app/startup.h\"|")
set(failures 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 file)
  list(GET row 2 line)
  list(LENGTH row n)
  set(expected "")
  if(n GREATER 3)
    list(GET row 3 expected)
  endif()
  set(tree "${WORK_DIR}/tree")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DFLOORS_FILE=${floors} -P ${check}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: refused, but it is allowed:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      message(SEND_ERROR "${name}: expected a refusal saying '${expected}', got rc ${rc}:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the floor check went wrong")
endif()

# Fails when an object of the user interface (src/ui) or of the requests
# (src/requests) calls or reads something the shell defines (src/*.cpp: the
# application object, its context and start-up): the layers below the
# shell are given their state by the application (BindUiState,
# BindRequestState), they never look it up through it.  The three share one
# archive, so the check reads the objects' symbols instead of a link.
#
# Run as: cmake -DNM=<nm> -DOBJECTS=<object|object|...> -DSRC_DIR=<app/src> -P this
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/check_helpers.cmake)

vt_check_given(NM OBJECTS)
string(REPLACE "|" ";" objects "${OBJECTS}")

# The objects by folder: CMake names them after their sources
# (.../src/ui/mainframe.cpp.o).
set(shell "")
set(layers "")
foreach(object ${objects})
  if(object MATCHES "/src/(ui|requests)/[^/]+\\.o$")
    list(APPEND layers ${object})
  elseif(object MATCHES "/src/[^/]+\\.o$")
    list(APPEND shell ${object})
  endif()
endforeach()
if(NOT shell OR NOT layers)
  message(FATAL_ERROR "the objects are not named after their sources (a unity build?): ${OBJECTS}")
endif()

set(defined "")
foreach(object ${shell})
  vt_read_with(out ${NM} ${object} --defined-only --format=posix)
  string(REGEX MATCHALL "(^|\n)[^ \n]+ [TDBRW] " found "${out}")
  foreach(entry ${found})
    string(REGEX REPLACE "^\n?([^ ]+) .*$" "\\1" symbol "${entry}")
    list(APPEND defined ${symbol})
  endforeach()
endforeach()

set(calls "")
foreach(object ${layers})
  vt_read_with(out ${NM} ${object} -u --format=posix)
  string(REGEX MATCHALL "(^|\n)[^ \n]+ U" found "${out}")
  foreach(entry ${found})
    string(REGEX REPLACE "^\n?([^ ]+) U$" "\\1" symbol "${entry}")
    if(symbol IN_LIST defined)
      string(REGEX REPLACE "^.*/src/" "" source ${object})
      list(APPEND calls "${source}: ${symbol}")
    endif()
  endforeach()
endforeach()
if(calls)
  list(JOIN calls "\n  " text)
  message(FATAL_ERROR "the user interface or the requests reach into the shell (c++filt reads the names):\n  ${text}")
endif()
list(LENGTH layers n)
message(STATUS "${n} objects of the user interface and the requests, nothing of the shell")

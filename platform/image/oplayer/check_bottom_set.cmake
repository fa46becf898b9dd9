# Fails when a header or source of the operation layer's bottom set includes
# a header of an image library (the image core, the area-of-interest library,
# the conversions, ... or a helper above them such as vtimg/areaview.h), or
# when the bottom set's targets see an image library's include directory or
# link one.  The image libraries are built on the bottom set: one include
# the other way makes a cycle.
# Run as: cmake -DIMAGE_DIR=... -DBOTTOM_DIR=... [-DBOTTOM_INCLUDES=...]
#         [-DBOTTOM_LINKS=...] -P this
# BOTTOM_INCLUDES and BOTTOM_LINKS ("|" between items) are the include
# directories and link libraries of the bottom set's targets.

cmake_policy(SET CMP0057 NEW)

# Every header an image library offers, as its includers name it: the path
# below the library's include directory, and the file name (private
# headers, and those of format modules, are included by name).
file(GLOB libraries LIST_DIRECTORIES true ${IMAGE_DIR}/*)
set(names "")
foreach(lib ${libraries})
  get_filename_component(libname ${lib} NAME)
  if(NOT IS_DIRECTORY ${lib} OR libname STREQUAL "oplayer")
    continue()
  endif()
  file(GLOB_RECURSE headers RELATIVE ${lib}/include ${lib}/include/*.h)
  list(APPEND names ${headers})
  file(GLOB_RECURSE all ${lib}/*.h)
  foreach(h ${all})
    get_filename_component(n ${h} NAME)
    list(APPEND names ${n})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
if(NOT names)
  message(FATAL_ERROR "No image library headers found under ${IMAGE_DIR}")
endif()

set(bad "")
file(GLOB_RECURSE sources ${BOTTOM_DIR}/include/*.h ${BOTTOM_DIR}/src/*.h ${BOTTOM_DIR}/src/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "No sources of the bottom set found under ${BOTTOM_DIR}")
endif()
foreach(src ${sources})
  file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" inc "${line}")
    get_filename_component(incname ${inc} NAME)
    # A header of the bottom set itself is no image library's.
    if(EXISTS ${BOTTOM_DIR}/include/${inc} OR EXISTS ${BOTTOM_DIR}/src/${inc})
      continue()
    endif()
    if(inc IN_LIST names OR (NOT inc MATCHES "/" AND incname IN_LIST names))
      list(APPEND bad "${src}: includes ${inc}")
    endif()
  endforeach()
endforeach()

# What the targets hand on: of the image layer, only the bottom set's own
# include directory (the base below it is fine), and no image library to
# link.
get_filename_component(own ${BOTTOM_DIR}/include ABSOLUTE)
get_filename_component(image ${IMAGE_DIR} ABSOLUTE)
string(REPLACE "|" ";" BOTTOM_INCLUDES "${BOTTOM_INCLUDES}")
string(REPLACE "|" ";" BOTTOM_LINKS "${BOTTOM_LINKS}")
foreach(dir ${BOTTOM_INCLUDES})
  get_filename_component(d ${dir} ABSOLUTE)
  if(d MATCHES "^${image}/" AND NOT d STREQUAL own)
    list(APPEND bad "a bottom-set target gives its users the include directory ${dir}")
  endif()
endforeach()
foreach(lib ${BOTTOM_LINKS})
  if(lib MATCHES "^(COR|OPX|PXF)[A-Z]*32$|^vtimgarea$")
    list(APPEND bad "a bottom-set target links ${lib}")
  endif()
endforeach()

if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "The operation layer's bottom set reaches into the image libraries:\n${text}")
endif()
message(STATUS "${BOTTOM_DIR}: no include of an image library")

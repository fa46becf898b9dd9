# Fails when the model includes a header of the user interface, directly or
# through one of the program-wide headers beside main.cpp that the model may
# use.  Run as: cmake -DSRC_DIR=<app/src> -P this
file(GLOB_RECURSE sources ${SRC_DIR}/model/*.h ${SRC_DIR}/model/*.cpp)
file(GLOB shared ${SRC_DIR}/*.h)
set(bad "")
foreach(src ${sources} ${shared})
  file(STRINGS ${src} lines REGEX "#[ \t]*include[ \t]*[<\"](\\.\\./)*ui/")
  if(lines)
    list(APPEND bad "${src}: ${lines}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "The model includes a user-interface header:\n${text}")
endif()

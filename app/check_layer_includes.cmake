# Fails when a folder of the program's sources includes, directly or through
# any header it includes in turn, a header of a folder above it.  The layers
# go shell (src/*.cpp, src/*.h) -> ui -> requests -> model: each includes
# only downwards.  Every quoted include is followed within the program's
# sources.  Run as: cmake -DSRC_DIR=<app/src> -P this
cmake_policy(VERSION 3.20)

# The table: a folder, then the folders it must not include ("shell" is
# src/ itself).
set(rules
    "model:requests,ui,shell"
    "requests:shell"
    "requests:ui"
    "ui:shell"
)

function(folder_of path out)
  file(RELATIVE_PATH rel ${SRC_DIR} ${path})
  if(rel MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} shell PARENT_SCOPE)
  endif()
endfunction()

set(bad "")
foreach(rule ${rules})
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
  if(folder STREQUAL "shell")
    file(GLOB pending ${SRC_DIR}/*.h ${SRC_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE pending ${SRC_DIR}/${folder}/*.h ${SRC_DIR}/${folder}/*.cpp)
  endif()
  # Each file is followed once per rule, with the chain that reached it.
  set(seen "")
  foreach(src ${pending})
    set(via_${src} "")
  endforeach()
  while(pending)
    list(POP_FRONT pending src)
    if(src IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${src})
    get_filename_component(dir ${src} DIRECTORY)
    file(STRINGS ${src} lines REGEX "^#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" name "${line}")
      set(found "")
      foreach(base ${dir} ${SRC_DIR})
        if(NOT found AND EXISTS ${base}/${name})
          get_filename_component(found ${base}/${name} ABSOLUTE)
        endif()
      endforeach()
      if(NOT found)
        continue() # a header of another library
      endif()
      folder_of(${found} target)
      if(target IN_LIST forbidden)
        file(RELATIVE_PATH from ${SRC_DIR} ${src})
        list(APPEND bad "${folder} must not include ${target}: ${from}${via_${src}} includes \"${name}\"")
      elseif(NOT found IN_LIST seen)
        file(RELATIVE_PATH from ${SRC_DIR} ${src})
        if(NOT DEFINED via_${found})
          set(via_${found} "${via_${src}} <- ${from}")
        endif()
        list(APPEND pending ${found})
      endif()
    endforeach()
  endwhile()
  foreach(src ${seen})
    unset(via_${src})
  endforeach()
endforeach()
if(bad)
  list(REMOVE_DUPLICATES bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()

# The target "program" (what scripts/run builds) holds the main program and
# every library and module beside it in the program folder, and nothing of
# the tests, fuzz targets or benchmarks; each of its sources compiles at the
# build's optimisation.  Run with -DBUILD_DIR=... and
# -DNINJA=... after a whole build, so that the program folder holds every
# output there is.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands program
                OUTPUT_VARIABLE commands RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ninja -t commands program failed (${rc})")
endif()
# Every source of the program compiles at the build's optimisation or above
# (a source may ask for more): the last -O of its command line is not below
# its first, the build's (a flag given to a test's copy of a source must not
# reach the program's).
string(REPLACE "\n" ";" lines "${commands}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES " -c ")
    continue()
  endif()
  string(REGEX MATCHALL " -O[0-9sgz]?" levels "${line}")
  list(LENGTH levels count)
  if(count GREATER 1)
    list(GET levels 0 first)
    list(GET levels -1 last)
    set(order " -O0" " -O" " -Og" " -O1" " -Os" " -Oz" " -O2" " -O3")
    list(FIND order "${first}" first_rank)
    list(FIND order "${last}" last_rank)
    if(last_rank LESS first_rank)
      string(REGEX MATCH "-o [^ ]+" object "${line}")
      message(SEND_ERROR "the program's ${object} compiles at${last}, below the build's${first}")
    endif()
  endif()
endforeach()
string(REGEX MATCHALL "-o bin/[^ \n]+" outputs "${commands}")
set(built)
foreach(o ${outputs})
  string(REGEX REPLACE "^-o bin/" "" o "${o}")
  list(APPEND built ${o})
endforeach()
list(REMOVE_DUPLICATES built)
set(failed FALSE)
foreach(o ${built})
  if(o MATCHES "_tests$|_fuzz$|bench|TEST|_peer|^vtmacro$")
    message(SEND_ERROR "the program target builds ${o}")
    set(failed TRUE)
  endif()
endforeach()
file(GLOB present RELATIVE ${BUILD_DIR}/bin ${BUILD_DIR}/bin/*.so ${BUILD_DIR}/bin/VTWIN32)
foreach(p ${present})
  if(NOT p MATCHES "_tests|TEST|PXFTST|bench" AND NOT p IN_LIST built)
    message(SEND_ERROR "the program target misses ${p}")
    set(failed TRUE)
  endif()
endforeach()
if(NOT "VTWIN32" IN_LIST built OR NOT "libvtdisplay.so" IN_LIST built OR NOT "PXFTIF32.so" IN_LIST built)
  message(SEND_ERROR "the program target misses the program, its screen or a format module: ${built}")
endif()

# Installs the built program into a folder of its own and checks what a
# user gets: the program, its libraries, tools and site files, nothing
# built or left there by the tests; the installed program runs a macro
# headless from a fresh home folder and writes nothing into its own folder.
#
# Run as: cmake -DBUILD_DIR=<build> -DWORK=<folder> -P this
cmake_policy(VERSION 3.20)

foreach(var BUILD_DIR WORK)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix OUTPUT_QUIET
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installation failed: ${err}")
endif()

set(program ${WORK}/prefix/lib/vistrel-prime)
foreach(expected ${program}/VTWIN32 ${program}/VTWIN32.MNU ${program}/setup.ini ${program}/libVTMCALL32.so
                 ${program}/libVTFLT32.so ${program}/bas ${WORK}/prefix/bin/VTWIN32
                 ${WORK}/prefix/share/applications/vistrel-prime.desktop)
  if(NOT EXISTS ${expected})
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

file(GLOB_RECURSE installed LIST_DIRECTORIES true RELATIVE ${WORK}/prefix ${WORK}/prefix/*)
set(stray "")
foreach(path ${installed})
  get_filename_component(name ${path} NAME)
  string(TOLOWER ${name} lower)
  if(lower MATCHES "test|tst32|screens|_fuzz|bench|_peer|\\.png$|golden")
    list(APPEND stray ${path})
  endif()
endforeach()
if(stray)
  list(JOIN stray "\n  " text)
  message(FATAL_ERROR "installed, though built or left by the tests:\n  ${text}")
endif()

# The installed program from a fresh home folder.
file(MAKE_DIRECTORY ${WORK}/home)
file(WRITE ${WORK}/sum.vtm "Sub Main()\r\n Print \"sum\"; 2 + 3\r\nEnd Sub\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME
                        --unset=XDG_CACHE_HOME --unset=XDG_STATE_HOME HOME=${WORK}/home
                        ${WORK}/prefix/bin/VTWIN32 --headless -S ${WORK}/sum.vtm -M Main
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "sum 5")
  message(FATAL_ERROR "the installed program did not run the macro (${rc}): ${out}${err}")
endif()
file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE ${WORK}/prefix ${WORK}/prefix/*)
if(NOT after STREQUAL installed)
  list(REMOVE_ITEM after ${installed})
  message(FATAL_ERROR "the installed program wrote into its own folder: ${after}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "${program}: installed, runs, writes nothing beside itself")

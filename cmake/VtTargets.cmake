# Helpers shared by every directory of the build.

# vt_add_library(NAME <SHARED|MODULE> SOURCES ... [LIBS ...] [INCLUDES ...])
# A deliverable: one shared object named exactly as the deliverable
# (libVTUTIL32.so for a shared library, VTBLOB32.so for a tool library that
# is loaded by module name).
function(vt_add_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  if(kind STREQUAL "MODULE")
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  endif()
  if(A_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# vt_add_test(NAME SOURCES ... [LIBS ...])
# One GoogleTest binary per library.  Each test case runs in its own process
# with a private configuration, registry and runtime folder (see testmain).
function(vt_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vt_testmain GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${VT_BIN_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# Runs the tests of an existing test binary that match FILTER once more
# with the row kernels capped at each instruction-set LEVEL (VISTREL_CPU_MAX),
# so the narrower kernels are checked on a machine that would choose wider
# ones.
function(vt_add_kernel_level_tests target filter)
  foreach(level ${ARGN})
    add_test(NAME ${target}_${level}_kernels
             COMMAND ${target} --gtest_filter=${filter}
             WORKING_DIRECTORY ${VT_BIN_DIR})
    set_tests_properties(${target}_${level}_kernels PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VISTREL_CPU_MAX=${level}" TIMEOUT 300)
  endforeach()
endfunction()

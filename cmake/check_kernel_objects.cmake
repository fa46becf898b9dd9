# No code compiled for a wider instruction set may stand in for code of the
# baseline: an inline function or template that a kernel file
# (<name>_<level>.cpp, vt_add_kernel_files) compiles out of line is emitted
# as a weak symbol, and the linker keeps one copy of each, perhaps the
# kernel file's, for every caller in the library.  This fails when a weak
# symbol of a kernel object is also defined by another object of the same
# target.  Only weak code counts: weak data (such as the type descriptions
# the sanitizers emit for function types) holds no instructions.
# Run with -DBUILD_DIR=... -DNM=... after a build.
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE kernels ${BUILD_DIR}/*_sse2.cpp.o ${BUILD_DIR}/*_ssse3.cpp.o ${BUILD_DIR}/*_avx2.cpp.o
     ${BUILD_DIR}/*_avx512.cpp.o ${BUILD_DIR}/*_avx512vbmi.cpp.o)
if(NOT kernels)
  message(FATAL_ERROR "no kernel objects under ${BUILD_DIR}: build first")
endif()
set(failed FALSE)
foreach(k ${kernels})
  execute_process(COMMAND ${NM} -P --defined-only ${k} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${k} failed (${rc})")
  endif()
  string(REGEX MATCHALL "[^\n]+ W [^\n]*" weak "${out}")
  if(NOT weak)
    continue()
  endif()
  # The other objects of the same target (the directory up to <target>.dir).
  string(REGEX REPLACE "(\\.dir)/.*$" "\\1" dir "${k}")
  file(GLOB_RECURSE objects ${dir}/*.o)
  list(REMOVE_ITEM objects ${k})
  list(FILTER objects EXCLUDE REGEX "_(sse2|ssse3|avx2|avx512|avx512vbmi)\\.cpp\\.o$")
  if(NOT objects)
    continue()
  endif()
  execute_process(COMMAND ${NM} -P --defined-only ${objects} OUTPUT_VARIABLE others)
  foreach(line ${weak})
    string(REGEX REPLACE " .*$" "" name "${line}")
    string(FIND "${others}" "\n${name} " at)
    if(at GREATER -1)
      message(SEND_ERROR "${k}: ${name} is also compiled for the baseline")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "a kernel file shares code with the baseline: make the helper always_inline or internal")
endif()

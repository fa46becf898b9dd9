# Code for an instruction set beyond the x86-64 baseline lives in the kernel
# files of that set (<name>_<level>.cpp, and headers named so, which
# vt_add_kernel_files compiles with the set's flags), never behind a target
# attribute in another source: such a function escapes the kernel files'
# rules (no contraction, no sharing of code with the baseline) and its
# library's one dispatch table.  This fails when a source outside those
# files carries a target attribute.
# Run with -DSOURCE_DIR=...
cmake_minimum_required(VERSION 3.20)
set(dirs app bench cmake common imagefile libs macro platform tools)
set(sources)
foreach(d ${dirs})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${d}/*.c ${SOURCE_DIR}/${d}/*.cc ${SOURCE_DIR}/${d}/*.cpp
       ${SOURCE_DIR}/${d}/*.h ${SOURCE_DIR}/${d}/*.hpp ${SOURCE_DIR}/${d}/*.inc)
  list(APPEND sources ${found})
endforeach()
if(NOT sources)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
list(FILTER sources EXCLUDE REGEX "_(sse2|ssse3|avx2|avx512|avx512vbmi)\\.(c|cc|cpp|h|hpp|inc)$")
set(failed FALSE)
foreach(f ${sources})
  file(STRINGS ${f} hits REGEX "__attribute__[ \t]*\\(\\([ \t]*(__)?target(__)?[ \t]*\\(|\\[\\[[ \t]*gnu::target")
  foreach(line ${hits})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    string(STRIP "${line}" line)
    message(SEND_ERROR "${rel}: a target attribute outside the kernel files: ${line}")
    set(failed TRUE)
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "move the code into the kernel file of its instruction set (<name>_<level>.cpp, vt_add_kernel_files)")
endif()

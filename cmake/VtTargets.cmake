# Helpers shared by every directory of the build.

# The target "program": the main program and everything it loads at run
# time (its shared libraries, the tool and file-format modules, the screen
# backend), without tests, fuzz targets or benchmarks.  scripts/run builds
# only this.
add_custom_target(program)

# vt_add_library(NAME <SHARED|MODULE> SOURCES ... [PUBLIC_LIBS ...]
#                [PRIVATE_LIBS ...] [LIBS ...] [INCLUDES ...])
# A deliverable: one shared object named exactly as the deliverable
# (libVTUTIL32.so for a shared library, VTBLOB32.so for a tool library that
# is loaded by module name).  PUBLIC_LIBS are libraries whose headers the
# deliverable's own headers include (its users need them too); PRIVATE_LIBS
# are used only inside it.  LIBS is the older spelling of PUBLIC_LIBS.
function(vt_add_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vtbase)
  if(kind STREQUAL "MODULE")
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  endif()
  if(A_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
  endif()
  if(A_LIBS OR A_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS} ${A_PUBLIC_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  # Every deliverable belongs to the program, except the modules built only
  # for tests (named ...TEST... or ..._tests, as the installation leaves
  # them out).
  if(NOT name MATCHES "TEST|_tests$")
    add_dependencies(program ${name})
  endif()
endfunction()

# The test binaries share one precompiled header (GoogleTest, GoogleMock
# and the standard headers tests use most), built once by a small program
# of its own: a precompiled header serves only sources compiled with the
# same flags, so the tests of Qt widgets (whose flags ask for -fPIC) share
# a second one.  VT_TEST_UNITY (on by default) also compiles each test
# binary's sources a few at a time as one unit: most of a test source's cost
# is the headers, which a unit reads once.
option(VT_TEST_UNITY "Compile the sources of each test binary in batches (unity build)" ON)
set(VT_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled as one unit when VT_TEST_UNITY is on")
set(VT_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream>
    <string> <string_view> <thread> <unordered_map> <utility> <vector>)
file(WRITE ${CMAKE_BINARY_DIR}/vt_test_pch_main.cpp "int main() { return 0; }\n")
foreach(pch vt_test_pch vt_test_pch_qt)
  add_executable(${pch} EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/vt_test_pch_main.cpp)
  target_link_libraries(${pch} PRIVATE GTest::gtest GTest::gmock)
  if(VT_SANITIZE)
    target_compile_options(${pch} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${pch} PRIVATE -O1)
  endif()
  target_precompile_headers(${pch} PRIVATE ${VT_TEST_PCH_HEADERS})
endforeach()
target_link_libraries(vt_test_pch_qt PRIVATE Qt6::Widgets)

# _vt_links_qt(OUT LIBS...): OUT is true when one of LIBS is a Qt target or
# passes one on to its users.
function(_vt_links_qt out)
  set(found FALSE)
  set(todo ${ARGN})
  set(seen "")
  while(todo AND NOT found)
    list(POP_FRONT todo lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::")
      set(found TRUE)
    elseif(TARGET ${lib})
      get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
      if(next)
        foreach(n ${next})
          if(NOT n MATCHES "^\\$<")
            list(APPEND todo ${n})
          endif()
        endforeach()
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vt_add_test(NAME SOURCES ... [LIBS ...])
# One GoogleTest binary per library.  Each test case runs in its own process
# with a private configuration, registry and runtime folder (see testmain).
function(vt_add_test name)
  cmake_parse_arguments(A "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  # RESOURCE_LOCK name: the binary's tests never run at the same time as
  # each other (they share something outside the process, such as a
  # display server's timing on a loaded machine).
  if(A_RESOURCE_LOCK)
    set(A_RESOURCE_LOCK RESOURCE_LOCK ${A_RESOURCE_LOCK})
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vtbase vt_testmain GTest::gtest GTest::gmock)
  # Test code gains little from -O2 and compiles in half the time at -O1;
  # the libraries under test keep their own optimisation.  Under the
  # sanitizers test code compiles at -O0, three to four times faster than at
  # -O1; the library and kernel sources a test binary compiles in keep -O1
  # (kernel files must inline their helpers) and, built with other flags,
  # go without the shared precompiled header.
  if(VT_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
    foreach(src IN LISTS A_SOURCES)
      if(NOT src MATCHES "/(tests|screen_tests)/")
        set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS -O1)
        set_property(SOURCE ${src} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  _vt_links_qt(qt ${A_LIBS})
  if(qt)
    target_precompile_headers(${name} REUSE_FROM vt_test_pch_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM vt_test_pch)
  endif()
  list(LENGTH A_SOURCES count)
  if(VT_TEST_UNITY AND count GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VT_TEST_UNITY_BATCH})
    # A fixture in a test file's anonymous namespace is the base of its
    # tests; gcc warns of that once the file is included in a unit.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${VT_BIN_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 LABELS gtest-case ${A_RESOURCE_LOCK})
endfunction()

# vt_add_fuzzer(NAME SOURCES ... [LIBS ...] [SEEDS folder ...])
# A fuzz target: its sources define LLVMFuzzerTestOneInput.  Its inputs live
# beside the CMakeLists.txt in fuzz/NAME/: corpus/ (seed inputs, which
# scripts/fuzz grows) and crashes/ (inputs that once failed, kept as
# regression cases).  SEEDS are further folders of seed inputs kept
# elsewhere (a library's test files), read but never written, so that the
# target carries no copies of them.  With VT_FUZZ=ON (clang) it is a
# libFuzzer program that scripts/fuzz runs; otherwise a small replay main
# runs it over the folders, as an ordinary test of the suite.  Either way
# the test NAME replays every kept input once.
file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
add_library(vt_fuzz_replay STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz/replay_main.cpp)
function(vt_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vtbase)
  if(VT_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    string(JOIN " " line ${name} ${dir} ${A_SEEDS})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${line}\n")
    add_test(NAME ${name} COMMAND ${name} -runs=0 ${dir}/corpus ${A_SEEDS} ${dir}/crashes WORKING_DIRECTORY ${VT_BIN_DIR})
  else()
    target_link_libraries(${name} PRIVATE vt_fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} ${dir}/corpus ${A_SEEDS} ${dir}/crashes WORKING_DIRECTORY ${VT_BIN_DIR})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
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

# vt_add_kernel_files(TARGET)
# The row kernels of a library beyond the baseline live in files of their
# own, named after the instruction set they are compiled for:
# <name>_sse2.cpp, <name>_ssse3.cpp, <name>_avx2.cpp, <name>_avx512.cpp,
# <name>_avx512vbmi.cpp.  Every such source of TARGET is compiled with the
# flags of its set (and only those files are; AVX2 comes with FMA),
# without floating-point contraction (a kernel that wants a fused
# multiply-add writes it, so every level rounds as the plain loops do), and
# outside unity builds and precompiled headers (its flags must not reach
# other sources, nor theirs it).  The
# library's dispatch table calls their kernels only on a processor that
# has the set (docs/architecture.md, "Row kernels").  Call it once the
# target's sources are known; a test binary that builds kernel files in
# calls it too.
set(VT_KERNEL_FLAGS_sse2 -msse2)
set(VT_KERNEL_FLAGS_ssse3 -mssse3)
set(VT_KERNEL_FLAGS_avx2 -mavx2 -mfma)
set(VT_KERNEL_FLAGS_avx512 -mavx2 -mfma -mavx512f -mavx512bw -mavx512vl)
set(VT_KERNEL_FLAGS_avx512vbmi -mavx2 -mfma -mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
function(vt_add_kernel_files target)
  get_target_property(sources ${target} SOURCES)
  foreach(src ${sources})
    if(src MATCHES "_(sse2|ssse3|avx2|avx512|avx512vbmi)\\.cpp$")
      set(level ${CMAKE_MATCH_1})
      set(flags -ffp-contract=off)
      if(VT_SANITIZE)
        list(APPEND flags -O1) # also inside test binaries, whose own code is -O0
      endif()
      if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
        list(APPEND flags ${VT_KERNEL_FLAGS_${level}})
      endif()
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES
        COMPILE_OPTIONS "${flags}" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

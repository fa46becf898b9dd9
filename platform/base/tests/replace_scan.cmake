# Fails when a source file of the program or its libraries replaces a file
# by its own rename (or a Qt or std::filesystem one) instead of through
# vtbase::SafeFile, whose temporary files the stale-file cleanup knows.
# Test code, benches, fuzz targets and build folders are not scanned.
#
#   cmake -DROOT=<source folder> -P replace_scan.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not given")
endif()
# Files allowed to rename, and how many lines of each may: the writer
# itself, and MoveFile, which moves a file the caller names.
set(allowed
  "platform/base/include/vtbase/safefile.h=1"
  "platform/win/system/src/tempfile.cpp=3")
set(pattern "(^|[^A-Za-z0-9_])(rename|renameat2?)[ \t]*\\(|QSaveFile|QFile::rename|filesystem::rename|\\.rename[ \t]*\\(")

# Top-level build folders are left out before the walk: they are large.
file(GLOB tops RELATIVE ${ROOT} ${ROOT}/*)
set(sources "")
foreach(top IN LISTS tops)
  if(top MATCHES "^(build.*|\\..*)$")
    continue()
  endif()
  if(IS_DIRECTORY ${ROOT}/${top})
    file(GLOB_RECURSE found RELATIVE ${ROOT}
      ${ROOT}/${top}/*.c ${ROOT}/${top}/*.cc ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp)
    list(APPEND sources ${found})
  elseif(top MATCHES "\\.(c|cc|cpp|h|hpp)$")
    list(APPEND sources ${top})
  endif()
endforeach()
set(found "")
foreach(rel IN LISTS sources)
  if(rel MATCHES "(^|/)(build[^/]*|tests|screen_tests|fuzz|bench|\\.git)/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${rel} lines REGEX "${pattern}")
  set(kept "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    if(NOT stripped MATCHES "^(//|\\*)")
      math(EXPR count "${count} + 1")
      string(APPEND kept "  ${rel}: ${stripped}\n")
    endif()
  endforeach()
  if(count EQUAL 0)
    continue()
  endif()
  set(limit 0)
  foreach(entry IN LISTS allowed)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL rel)
      set(limit ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(count GREATER limit)
    string(APPEND found "${kept}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "files replaced without vtbase::SafeFile (vtbase/safefile.h):\n${found}")
endif()
message(STATUS "every file replacement goes through vtbase::SafeFile")

# Fails when an object of the program's libraries keeps writable state at
# file scope that is not in the table below.  The program's state lives in
# the application context (context.h), which each layer reaches through
# its bound view; at file scope stays only what the signal thread reaches
# for the whole life of the process, before the application exists and
# after it is gone, and the bindings of the views themselves.
#
# Writable means a data object of .bss or .data (not .rodata or
# .data.rel.ro: constants with addresses in them); function-local statics
# (registrations done once, caches of constant tables) are not file scope.
#
# With TOOLS set the archives are the objects of tools whose state lives in
# their tool object (one per main window, the tool kit's pfx::Tool): they
# may keep none at file scope.
#
# Run as: cmake -DOBJDUMP=<objdump> -DARCHIVES=<a.a|b.a> [-DTOOLS=ON] -P this
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/check_helpers.cmake)

# object file: the variables it may keep, and why.
set(allowed
    # The signal thread and the flags it sets (InstallSignalHandlers).
    "app.cpp.o:g_signalThread" "app.cpp.o:g_signalsTaken" "app.cpp.o:g_signalPending"
    "app.cpp.o:g_signalThreadStop"
    # What a signal reads and sets: the main window to close, the close and
    # stop flags.
    "programinfo.cpp.o:g_mainWindow" "programinfo.cpp.o:g_closeFromSignal" "programinfo.cpp.o:g_stopSignal"
    "programinfo.cpp.o:g_operationStopped"
    # The bound state of the model, the user interface and the requests.
    "state.cpp.o:g_bound")
set(home "the application context")
set(kept "each one a signal reaches or a binding")
if(TOOLS)
  set(allowed "")
  set(home "the tool object")
  set(kept "none allowed")
endif()

vt_check_given(OBJDUMP ARCHIVES)
string(REPLACE "|" ";" archives "${ARCHIVES}")
# A target's objects name its precompiled header too: not an object.
list(FILTER archives EXCLUDE REGEX "\\.(gch|pch)$")

set(found "")
set(objects 0)
foreach(archive ${archives})
  vt_read_with(out ${OBJDUMP} ${archive} -t -C)
  string(REPLACE ";" "," out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  set(object "")
  foreach(line ${lines})
    # GNU objdump names an archive's object "a.o:", LLVM's "lib.a(a.o):".
    if(line MATCHES "([^ :()/]+\\.o)\\)?:[ \t]+file format")
      set(object ${CMAKE_MATCH_1})
      math(EXPR objects "${objects} + 1")
    elseif(line MATCHES "^[0-9a-f]+ ....... (\\.bss|\\.data|\\.tbss|\\.tdata)(\\.[^ \t]*)?\t([0-9a-f]+) +(.*)$")
      set(section "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
      set(size "${CMAKE_MATCH_3}")
      set(name "${CMAKE_MATCH_4}")
      if(NOT line MATCHES " O " OR section MATCHES "^\\.data\\.rel\\.ro" OR section MATCHES "DW\\.ref"
         OR name MATCHES "^guard variable")
        continue()
      endif()
      string(REPLACE "(anonymous namespace)::" "" name "${name}")
      string(REGEX REPLACE "^\\.hidden " "" name "${name}")
      # The sanitizers' own tables and the aliases they make of a variable
      # ("name (.0)") are the compiler's, not the program's.
      if(name MATCHES "^__(sancov|asan|ubsan|unnamed)_")
        continue()
      endif()
      string(REGEX REPLACE " \\(\\.[0-9]+\\)$" "" name "${name}")
      # A file's texts and dialog templates registered when the library
      # loads (vtutil::StringTable, vtutil::DialogTemplates): empty objects
      # that hold nothing.  A compiler that keeps their byte puts it in .bss
      # (with the address sanitizer's red zone after it: 32 bytes).
      if(size MATCHES "^0*(1|20)$" AND name MATCHES "(^|::)g_[A-Za-z]*([Ss]trings|[Tt]emplates?)$")
        continue()
      endif()
      # Statics of functions: the function's signature before "::".
      if(name MATCHES "\\)::" OR name MATCHES "\\) const::")
        continue()
      endif()
      list(APPEND found "${object}:${name}")
    endif()
  endforeach()
endforeach()
if(objects EQUAL 0)
  message(FATAL_ERROR "no objects found in ${ARCHIVES}")
endif()

set(unexpected "")
foreach(entry ${found})
  if(NOT entry IN_LIST allowed)
    list(APPEND unexpected "${entry}")
  endif()
endforeach()
if(unexpected)
  list(REMOVE_DUPLICATES unexpected)
  list(JOIN unexpected "\n  " text)
  message(FATAL_ERROR "writable state at file scope, outside ${home}:\n  ${text}")
endif()
list(LENGTH found n)
message(STATUS "${objects} objects, ${n} variables at file scope, ${kept}")

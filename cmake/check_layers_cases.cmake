# Runs cmake/check_layers.cmake (with the tree's table, cmake/layers.cmake)
# on small trees written below WORK_DIR: each wrong include or link must be
# refused with its message, and the good tree must pass.
# Run as: cmake -DWORK_DIR=<scratch folder> -P this
cmake_minimum_required(VERSION 3.20)
if(NOT WORK_DIR)
  message(FATAL_ERROR "Run with -DWORK_DIR=<scratch folder>")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set(failures "")

# check_case(NAME [FILES path[:include...]...] [LINKS folder|target|linked...]
#            EXPECT text|PASS)
# Each FILES item is a file of the case's tree that includes the names after
# its colons ("path" alone: an empty header).  EXPECT is a text the check's
# message must hold (blanks compared as one space).
function(check_case name)
  cmake_parse_arguments(A "" "EXPECT" "FILES;LINKS" ${ARGN})
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(item ${A_FILES})
    string(REPLACE ":" ";" parts "${item}")
    list(POP_FRONT parts path)
    set(text "")
    foreach(inc ${parts})
      string(APPEND text "#include \"${inc}\"\n")
    endforeach()
    file(WRITE ${root}/${path} "${text}")
  endforeach()
  set(targets "")
  if(A_LINKS)
    string(REPLACE ";" "\n" lines "${A_LINKS}")
    file(WRITE ${root}.targets "${lines}\n")
    set(targets -DTARGETS=${root}.targets)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} ${targets} -P ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
  string(REGEX REPLACE "[ \t\r\n]+" " " expect "${A_EXPECT}")
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n${name}: refused a good tree: ${said}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}\n${name}: passed, expected \"${expect}\"" PARENT_SCOPE)
  else()
    string(FIND "${said}" "${expect}" at)
    if(at EQUAL -1)
      set(failures "${failures}\n${name}: expected \"${expect}\", said: ${said}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(winuser platform/win/system/include/vtsys/winuser.h)
set(appmsg common/include/vtproto/appmsg.h)

check_case(image_includes_window FILES ${winuser} platform/image/corimg/src/a.cpp:vtsys/winuser.h
           EXPECT "platform/image/corimg/src/a.cpp: platform/image must not include platform/win")
check_case(image_includes_window_by_relative_path FILES ${winuser}
           platform/image/corimg/src/a.cpp:../../../win/system/include/vtsys/winuser.h
           EXPECT "platform/image/corimg/src/a.cpp: platform/image must not include platform/win")
check_case(window_includes_protocol FILES ${appmsg} platform/win/vtmotn/src/a.cpp:vtproto/appmsg.h
           EXPECT "platform/win must not include common (\"vtproto/appmsg.h\" is ${appmsg})")
check_case(controls_include_file_library FILES imagefile/include/vtfile32.h libs/controls/KSEDIT32/src/a.cpp:vtfile32.h
           EXPECT "libs/controls must not include imagefile")
check_case(engine_includes_common FILES common/include/vtutil/settings.h macro/engine/src/a.cpp:vtutil/settings.h
           EXPECT "macro/engine must not include common")
check_case(model_includes_ui FILES app/src/ui/state.h app/src/model/a.cpp:ui/state.h
           EXPECT "app/src/model must not include app/src/ui")
check_case(requests_include_shell FILES app/src/app.h app/src/requests/a.cpp:app.h
           EXPECT "app/src/requests must not include app/src (\"app.h\" is app/src/app.h)")
check_case(tool_includes_another_tool FILES tools/VTFLT32/src/flt.h tools/VTFFT32/src/a.cpp:flt.h
           EXPECT "tools/VTFFT32 must not include tools/VTFLT32")
check_case(program_includes_a_tool FILES tools/VTFLT32/src/flt.h app/src/ui/a.cpp:flt.h
           EXPECT "app/src/ui must not include tools/VTFLT32")
check_case(library_includes_test_code FILES app/tests/batch_run.h imagefile/src/a.cpp:batch_run.h
           EXPECT "imagefile must not include test code of app")
check_case(image_test_includes_the_program FILES app/tests/batch_run.h platform/image/corimg/tests/a_test.cpp:batch_run.h
           EXPECT "test code of platform/image must not include test code of app")
# A name that two other folders offer must be allowed for both (the
# includer's own header of that name would hide theirs).
check_case(name_offered_by_a_window_folder FILES platform/win/appfw/include/dialog.h platform/base/include/dialog.h
           platform/image/corimg/src/a.cpp:dialog.h
           EXPECT "platform/image must not include platform/win (\"dialog.h\" is platform/win/appfw/include/dialog.h)")
check_case(source_in_no_folder FILES capture/src/a.cpp EXPECT "capture/src/a.cpp: lies in no folder of the layers")
check_case(controls_link_file_library FILES libs/controls/KSEDIT32/src/a.cpp
           LINKS "libs/controls/KSEDIT32|KSEDIT32|lib|VTFILE32" "imagefile|VTFILE32|lib|KSEDIT32"
           EXPECT "library KSEDIT32 (libs/controls/KSEDIT32): libs/controls must not link VTFILE32 of imagefile")

# What the layers allow: downwards across floors and inside the program,
# a folder's own header hiding another's of the same name, tests driving
# the program, the plug-in framework left out until it moves, build trees
# and hidden folders left alone, and links that follow the table.
check_case(good_tree
           FILES app/src/model/state.h app/src/ui/a.cpp:model/state.h:vtfile32.h
                 imagefile/include/vtfile32.h libs/controls/KSEDIT32/include/ksedit.h imagefile/src/b.cpp:ksedit.h
                 tools/VTFLT32/src/engine.h tools/VTCONV32/src/engine.h tools/VTCONV32/src/c.cpp:engine.h
                 app/tests/batch_run.h tools/VTCONV32/tests/c_test.cpp:batch_run.h:model/state.h
                 libs/pfx/include/kspfx/kspfx.h libs/pfx/src/d.cpp:vtutil/settings.h
                 libs/overlay/src/e.cpp:kspfx/kspfx.h:vtfile32.h
                 macro/engine/src/f.cpp:vtbase/file.h platform/base/include/vtbase/file.h
                 build-clang/generated/g.cpp:ui/a.cpp .git/h.cpp
           LINKS "libs/grid|KSGRID32|lib|VTFILE32|KSEDIT32" "imagefile|VTFILE32|lib|KSEDIT32"
                 "libs/controls/KSEDIT32|KSEDIT32|lib" "libs/controls/KSEDIT32|KSEDIT32_testtool|test|VTFILE32"
                 "libs/pfx|kspfx|lib|KSEDIT32"
           EXPECT PASS)

if(failures)
  message(FATAL_ERROR "The layer check answered wrongly:${failures}")
endif()
message(STATUS "The layer check refuses every wrong include and link and passes the good tree")

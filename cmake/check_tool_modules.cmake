# A tool module (tools/*, macro/host/*/) stands on the tool kit (libs/pfx):
# it asks the main program through the kit's request call and records
# through the kit, declares its exported entries with the kit's macros
# (PFX_INTERFACE_FUNCTION, PFX_MACRO_ENTRY, PFX_CLIENT_PROC,
# PFX_RESOURCE_FUNCTION, PFX_EXPORT), which guard them, and serves its macro
# commands through the table that the vocabulary generates for it.  This
# fails when a module's own source
#   - sends an application request or a statement to the main window itself
#     (MSG_APP_REQUEST, MSG_MACRO_RECORD): its own request wrapper;
#   - defines an exported function with VT_EXPORT: an entry outside the kit;
#   - switches over a command number with macro command numbers (1000 and
#     up) as cases: a dispatch of its own beside the generated table.
# Run with -DSOURCE_DIR=...
cmake_minimum_required(VERSION 3.20)

file(GLOB module_lists LIST_DIRECTORIES false ${SOURCE_DIR}/tools/*/CMakeLists.txt ${SOURCE_DIR}/macro/host/*/CMakeLists.txt)
set(modules)
foreach(list ${module_lists})
  get_filename_component(dir ${list} DIRECTORY)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${dir})
  list(APPEND modules ${rel})
endforeach()
if(NOT modules)
  message(FATAL_ERROR "no tool modules under ${SOURCE_DIR}")
endif()

set(failed FALSE)
function(refuse file what)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  message(SEND_ERROR "${rel}: ${what}")
  set(failed TRUE PARENT_SCOPE)
endfunction()

foreach(module ${modules})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${module}/src/*.cpp ${SOURCE_DIR}/${module}/src/*.h
       ${SOURCE_DIR}/${module}/include/*.h)
  foreach(f ${sources})
    file(READ ${f} text)
    # Comments say what they like.
    string(REGEX REPLACE "//[^\n]*" "" code "${text}")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${code}")
    string(REGEX MATCHALL "MSG_APP_REQUEST|MSG_MACRO_RECORD" sent "${code}")
    if(sent)
      list(REMOVE_DUPLICATES sent)
      refuse(${f} "sends ${sent} to the main window itself: ask and record through the kit (pfx::Request, pfx::Record)")
    endif()
    # A definition: VT_EXPORT ... ( ... ) followed by a body, not by ';'.
    string(REGEX MATCHALL "VT_EXPORT[^;{}]*\\)[ \t\r\n]*(try[ \t\r\n]*)?{" defined "${code}")
    foreach(d ${defined})
      string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*\\(" name "${d}")
      refuse(${f} "defines the exported ${CMAKE_MATCH_1} itself: declare it with the kit's PFX_ macros")
    endforeach()
    string(REGEX MATCHALL "switch[ \t]*\\([ \t]*(command|number|cmd)[^)]*\\)[ \t\r\n]*{[^}]*case[ \t]+[1-9][0-9][0-9][0-9]+[ \t]*:" switched "${code}")
    if(switched)
      refuse(${f} "switches over macro command numbers: serve them through the generated table (PFX_MACRO_ENTRY)")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "tool modules that do without the tool kit (libs/pfx/include/kspfx/tool.h)")
endif()

# convbench: 16-bit to 8-bit through a range on a 4096 x 4096 image by the
# conversion tool (its export and its menu command with the dialog
# answered) beside the conversion library alone and a floor.
add_executable(convbench ${CMAKE_CURRENT_LIST_DIR}/convbench.cpp)
target_include_directories(convbench PRIVATE ${CMAKE_SOURCE_DIR}/libs/controls/KSEDIT32/include)
target_link_libraries(convbench PRIVATE VTWIN32_core CORCNV32 CORIMG32 vtimg)
add_dependencies(convbench VTWIN32 VTCONV32 vtmacro)

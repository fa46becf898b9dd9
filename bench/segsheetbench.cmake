# segsheetbench: one step of dragging a range cursor on the segmentation
# sheet's histogram page (the cursor lines and the class strip redrawn,
# the preview of the window updated) beside the preview update alone.
add_executable(segsheetbench ${CMAKE_CURRENT_LIST_DIR}/segsheetbench.cpp)
target_include_directories(segsheetbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include ${CMAKE_SOURCE_DIR}/app/src)
target_link_libraries(segsheetbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 vtimg)
add_dependencies(segsheetbench VTWIN32 VTSEG32 vtmacro)

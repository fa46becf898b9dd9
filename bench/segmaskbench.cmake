# segmaskbench: a three-class mask of a 4096 x 4096 24-bit image through
# the colour segmentation tool's command (VtSegCreateMask), beside the
# library calls alone and numpy's range-mask expression; and the preview
# of a 2048 x 2048 colour window.
add_executable(segmaskbench ${CMAKE_CURRENT_LIST_DIR}/segmaskbench.cpp)
target_include_directories(segmaskbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include ${CMAKE_SOURCE_DIR}/app/src)
target_link_libraries(segmaskbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 CORCNV32 OPXHST32 vtimg)
add_dependencies(segmaskbench VTWIN32 VTSEG32 vtmacro)

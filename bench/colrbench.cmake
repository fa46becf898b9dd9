# colrbench: HSV channels of a 4096 x 4096 24-bit image through the colour
# channel tool's command (VtCmChannelExtract), beside OPXOP32's extraction
# alone and scikit-image's rgb2hsv.
add_executable(colrbench ${CMAKE_CURRENT_LIST_DIR}/colrbench.cpp)
target_include_directories(colrbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include ${CMAKE_SOURCE_DIR}/app/src)
target_link_libraries(colrbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 OPXOP32 vtimg)
add_dependencies(colrbench VTWIN32 VTCOLR32 vtmacro)

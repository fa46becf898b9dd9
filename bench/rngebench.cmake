# rngebench: the 4096-bin histogram and best fit of a 4096 x 4096 16-bit
# image through the display range tool's command (VtDrSet DR_BEST), beside
# the histogram library's call alone and numpy.bincount.
add_executable(rngebench ${CMAKE_CURRENT_LIST_DIR}/rngebench.cpp)
target_include_directories(rngebench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(rngebench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 OPXHST32 OPXAOI32 vtimg)
add_dependencies(rngebench VTWIN32 VTRNGE32 vtmacro)

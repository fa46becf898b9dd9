# histbench: the 65536-bin histogram of a 4096 x 4096 16-bit image through
# VtHstUpdate, in-process and by a macro run headless, beside the histogram
# library's call alone and numpy.bincount.
add_executable(histbench ${CMAKE_CURRENT_LIST_DIR}/histbench.cpp)
target_link_libraries(histbench PRIVATE VTWIN32_core OPXHST32 CORIMG32 vtimg)
add_dependencies(histbench VTWIN32 VTHIST32 vtmacro)

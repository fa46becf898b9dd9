# profdragbench: one drag step of a 2000-pixel line of the line profile over
# a 4096 x 4096 16-bit image window (press, move, release: the path set,
# sampled again, the profile window refreshed and the path drawn on the
# image), beside the histogram library's resampling of the same line alone.
add_executable(profdragbench ${CMAKE_CURRENT_LIST_DIR}/profdragbench.cpp)
target_link_libraries(profdragbench PRIVATE VTWIN32_core OPXHST32 CORIMG32 vtimg)
add_dependencies(profdragbench VTWIN32 VTPROF32)

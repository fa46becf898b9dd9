# proflinemovebench: VtProfLineMove of a 4096-sample line and of an 11-row
# band on a 4096 x 4096 16-bit image, in-process and by a macro run
# headless, beside the histogram library's calls and scikit-image.
add_executable(proflinemovebench ${CMAKE_CURRENT_LIST_DIR}/proflinemovebench.cpp)
target_link_libraries(proflinemovebench PRIVATE VTWIN32_core OPXHST32 CORIMG32 vtimg)
add_dependencies(proflinemovebench VTWIN32 VTPROF32 vtmacro)

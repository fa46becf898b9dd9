# blobtoolbench: the Count/Size tool's count and redraw beside the object-set
# library alone and beside scikit-image (run in python3 when installed).
add_executable(blobtoolbench ${CMAKE_CURRENT_LIST_DIR}/blobtoolbench.cpp)
target_link_libraries(blobtoolbench PRIVATE VTWIN32_core OPXBLB32 CORIMG32 vtimg)
add_dependencies(blobtoolbench VTWIN32 VTBLOB32 vtmacro)

# pcareabench: the pseudo-colour area table of a 4096 x 4096 16-bit image
# with 256 divisions through the command VtPcSaveData, beside the
# histogram library's area histogram alone and numpy.digitize with
# numpy.bincount.
add_executable(pcareabench ${CMAKE_CURRENT_LIST_DIR}/pcareabench.cpp)
target_include_directories(pcareabench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(pcareabench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 OPXAOI32 OPXHST32 vtimg)
add_dependencies(pcareabench VTWIN32 VTLUT32 vtmacro)

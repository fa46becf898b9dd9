# pcbench: pseudo-colour of 256 divisions on a 4096 x 4096 16-bit image
# through the contrast tool's commands (VtPcSetDivisions, VtPcShow) and the
# repaint of a 2048 x 2048 view through its table, beside the grey repaint
# and numpy.digitize with numpy.take of the same view's levels.
add_executable(pcbench ${CMAKE_CURRENT_LIST_DIR}/pcbench.cpp)
target_include_directories(pcbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(pcbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 vtimg)
add_dependencies(pcbench VTWIN32 VTLUT32 vtmacro)

# lutbench: a 4096 x 4096 16-bit image's display table burnt into its pixels
# through the contrast tool's command (VtLutApply), beside the deep row
# mapping of the conversion library alone and numpy.take.
add_executable(lutbench ${CMAKE_CURRENT_LIST_DIR}/lutbench.cpp)
target_include_directories(lutbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(lutbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 CORCNV32 vtimg)
add_dependencies(lutbench VTWIN32 VTLUT32 vtmacro)

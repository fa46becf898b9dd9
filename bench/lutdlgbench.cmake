# lutdlgbench: the contrast dialog's contrast control dragged over a
# 2048 x 2048 image window, offscreen and on one thread: each step's
# notification, display rebuild and repaint, cold beside warm.
add_executable(lutdlgbench ${CMAKE_CURRENT_LIST_DIR}/lutdlgbench.cpp)
target_include_directories(lutdlgbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(lutdlgbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 vtimg)
add_dependencies(lutdlgbench VTWIN32 VTLUT32 vtmacro)

# scaldlgbench: the spatial calibration dialog with 1,000 calibrations in
# its list, offscreen and on one thread: what a keystroke in the scale
# field, a renamed calibration and a command on the current calibration
# cost, beside filling the same list alone.
add_executable(scaldlgbench ${CMAKE_CURRENT_LIST_DIR}/scaldlgbench.cpp)
target_include_directories(scaldlgbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(scaldlgbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 vtimg)
add_dependencies(scaldlgbench VTWIN32 VTCAL32 vtmacro)

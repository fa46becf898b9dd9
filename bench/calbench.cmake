# calbench: 10^6 pixel positions to calibrated values through the
# calibration tool's command (VtSCalCalibValues), beside the calibration
# library's conversion alone and numpy's vectorised affine transform.
add_executable(calbench ${CMAKE_CURRENT_LIST_DIR}/calbench.cpp)
target_include_directories(calbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(calbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 OPXCAL32 vtimg)
add_dependencies(calbench VTWIN32 VTCAL32 vtmacro)

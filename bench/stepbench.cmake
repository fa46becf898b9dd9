# stepbench: locating a 21-step tablet on a 2048 x 2048 image (the image
# read as 8-bit lines, the band found, the steps detected), cold and warm.
add_executable(stepbench ${CMAKE_CURRENT_LIST_DIR}/stepbench.cpp ${CMAKE_SOURCE_DIR}/tools/VTCAL32/src/stepdetect.cpp)
target_include_directories(stepbench PRIVATE ${CMAKE_SOURCE_DIR}/tools/VTCAL32/src)
target_link_libraries(stepbench PRIVATE CORIMG32 vtimg)

# rotatebench: free rotation by 10 degrees of a 4096 x 4096 8-bit image
# through the conversion tool's macro entry beside the warp of the image
# operations library alone, a floor and OpenCV's warpAffine.
add_executable(rotatebench ${CMAKE_CURRENT_LIST_DIR}/rotatebench.cpp)
target_link_libraries(rotatebench PRIVATE VTWIN32_core OPXOP32 CORIMG32 vtimg)
add_dependencies(rotatebench VTWIN32 VTCONV32 vtmacro)
if(OpenCV_FOUND)
  target_compile_definitions(rotatebench PRIVATE BENCH_HAVE_OPENCV)
  target_include_directories(rotatebench PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(rotatebench PRIVATE ${OpenCV_LIBS})
endif()

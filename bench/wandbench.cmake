# wand_bench: the area library's magic wand beside OpenCV's floodFill.
if(OpenCV_FOUND)
  add_executable(wand_bench ${CMAKE_CURRENT_LIST_DIR}/wand_bench.cpp)
  target_include_directories(wand_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(wand_bench PRIVATE VTAOI32 CORIMG32 ${OpenCV_LIBS})
endif()

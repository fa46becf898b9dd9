# blbbench: the object-set library's counting beside OpenCV's labelling, and
# its 56 measurements (built only where OpenCV is installed).
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  add_executable(blbbench ${CMAKE_CURRENT_LIST_DIR}/blbbench.cpp)
  target_include_directories(blbbench PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(blbbench PRIVATE OPXBLB32 CORIMG32 vtimg ${OpenCV_LIBS})
endif()

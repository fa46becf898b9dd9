# The image operation libraries (and the pool's choice of threads, with a
# Gaussian of the filter library) beside OpenCV (included where OpenCV was
# found).
add_executable(opxbench ${CMAKE_CURRENT_LIST_DIR}/opxbench.cpp)
target_include_directories(opxbench PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(opxbench PRIVATE OPXOP32 OPXHST32 OPXFLT32 CORXFM32 CORCNV32 CORIMG32 vtimg ${OpenCV_LIBS})

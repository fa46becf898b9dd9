# lrgbench: the large filters' box engine, a 4096 x 4096 8-bit low pass of
# sizes 3, 101 and 4001, beside cv::blur with the mirror border and a plain
# copy of the image.  The engine's source is built in, as its tests do.
if(OpenCV_FOUND)
  add_executable(lrgbench ${CMAKE_CURRENT_LIST_DIR}/lrgbench.cpp ${CMAKE_SOURCE_DIR}/tools/VtLrg32/src/engine.cpp)
  target_include_directories(lrgbench PRIVATE ${OpenCV_INCLUDE_DIRS} ${CMAKE_SOURCE_DIR}/tools/VtLrg32/src
                                              ${CMAKE_SOURCE_DIR}/common/include)
  target_link_libraries(lrgbench PRIVATE CORIMG32 OPXAOI32 vtimg vtsys ${OpenCV_LIBS})
  # Built as the library builds it (see tools/VtLrg32/CMakeLists.txt).
  target_compile_options(lrgbench PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>)
endif()

# ffttoolbench: the FFT tool's forward transform of a 4096 x 4096 8-bit image
# into a spectrum window through its macro entry, beside the Fourier
# library's forward transform alone (the floor) and with its display image.
add_executable(ffttoolbench ${CMAKE_CURRENT_LIST_DIR}/ffttoolbench.cpp)
target_include_directories(ffttoolbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(ffttoolbench PRIVATE VTWIN32_core OPXFFT32 CORIMG32 vtimg)
add_dependencies(ffttoolbench VTWIN32 VTFFT32 vtmacro)

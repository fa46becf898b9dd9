# toolcmdbench: the filter tool's median and Gaussian, the image
# operations' number arithmetic and the Count/Size tool's count, each
# through the tool in-process and by a macro run headless, beside the
# library call it makes.
add_executable(toolcmdbench ${CMAKE_CURRENT_LIST_DIR}/toolcmdbench.cpp)
target_link_libraries(toolcmdbench PRIVATE VTWIN32_core OPXFLT32 OPXOP32 OPXBLB32 CORIMG32 vtimg)
add_dependencies(toolcmdbench VTWIN32 VTFLT32 VTBLOB32 vtmacro)

# stripbench: a 3 x 3 gamma test strip of a 2048 x 2048 8-bit image through
# the conversion tool's macro entry, beside its builder alone and the floor
# of one pass writing the strip's pixels.
add_executable(stripbench ${CMAKE_CURRENT_LIST_DIR}/stripbench.cpp)
target_link_libraries(stripbench PRIVATE VTWIN32_core CORIMG32)
target_include_directories(stripbench PRIVATE ${CMAKE_SOURCE_DIR}/tools/VTCONV32/src
                                              ${CMAKE_SOURCE_DIR}/macro/client/include)
add_dependencies(stripbench VTWIN32 VTCONV32 vtmacro)

# dyebench: the dye tool's apply with tint on a 1,000-frame sequence,
# through the tool's macro entry in the program, beside writing the same
# frame data through the image core alone.
add_executable(dyebench ${CMAKE_CURRENT_LIST_DIR}/dyebench.cpp)
target_link_libraries(dyebench PRIVATE VTWIN32_core VTUTIL32 CORIMG32)
target_include_directories(dyebench PRIVATE ${VT_VOCABULARY_DIR})
add_dependencies(dyebench VTWIN32 VtDye32)

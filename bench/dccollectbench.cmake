# dccollectbench: the data collector collecting Count/Size's objects through
# DataCollectUpdate, beside Count/Size's handler asked alone.
add_executable(dccollectbench ${CMAKE_CURRENT_LIST_DIR}/dccollectbench.cpp)
target_link_libraries(dccollectbench PRIVATE VTWIN32_core CORIMG32 vtimg)
add_dependencies(dccollectbench VTWIN32 VTBLOB32 VTDATA32)

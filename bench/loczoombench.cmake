# loczoombench: the local zoom window following 100 mouse moves over a
# 4096 x 4096 16-bit image window at 1600 %, headless, beside the view's
# area drawn alone through the display library.
add_executable(loczoombench ${CMAKE_CURRENT_LIST_DIR}/loczoombench.cpp)
target_include_directories(loczoombench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(loczoombench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 vtimg)
add_dependencies(loczoombench VTWIN32 VtLocZoom32 vtmacro)

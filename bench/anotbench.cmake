# anotbench: 1,000 mixed annotation objects burnt into a 4096 x 4096 RGB
# image through VtAnBurn, beside Pillow's ImageDraw drawing the same shapes,
# and 10,000 objects redrawn at zoom 4 offscreen, cold beside warm.
add_executable(anotbench ${CMAKE_CURRENT_LIST_DIR}/anotbench.cpp)
target_include_directories(anotbench PRIVATE ${CMAKE_SOURCE_DIR}/macro/client/include)
target_link_libraries(anotbench PRIVATE VTWIN32_core VTUTIL32 CORIMG32 KsOvr50 vtimg)
add_dependencies(anotbench VTWIN32 VTANOT32 vtmacro)

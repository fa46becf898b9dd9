# resizebench: a 4096 x 4096 8-bit grey image resized to 50 % by the
# conversion tool (VtWsScale through its macro entry, and its resize of the
# area alone) beside CorXfmResize alone, a floor and OpenCV's INTER_AREA.
if(OpenCV_FOUND)
  add_executable(resizebench ${CMAKE_CURRENT_LIST_DIR}/resizebench.cpp)
  target_include_directories(resizebench PRIVATE ${OpenCV_INCLUDE_DIRS} ${CMAKE_SOURCE_DIR}/tools/VTCONV32/src
                                                ${CMAKE_SOURCE_DIR}/macro/client/include)
  target_link_libraries(resizebench PRIVATE VTWIN32_core CORXFM32 CORIMG32 OPXAOI32 kspfx vtimg ${OpenCV_LIBS})
  add_dependencies(resizebench VTWIN32 VTCONV32 vtmacro)
endif()

# avibench: 1000 frames of 640 x 480 Motion JPEG read into an image through
# the load dispatcher, beside ffmpeg decoding the same file to nothing.
add_executable(avibench ${CMAKE_CURRENT_LIST_DIR}/avibench.cpp)
target_link_libraries(avibench PRIVATE VTFILE32 CORIMG32)

# oifbench: a 3-channel x 50-plane 1024 x 1024 16-bit Olympus folder set
# (written by the bench with libtiff) loaded through the library's OIF
# reader, beside the same 150 TIFF planes loaded one at a time through the
# load dispatcher's TIFF row, and beside the floor of reading the 150
# files' bytes.
find_package(TIFF QUIET)
if(TIFF_FOUND)
  add_executable(oifbench ${CMAKE_CURRENT_LIST_DIR}/oifbench.cpp)
  target_link_libraries(oifbench PRIVATE VTFILE32 CORIMG32 vtsys TIFF::TIFF)
endif()

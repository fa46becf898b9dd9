# dm3bench: a 4096 x 4096 "Real 4" DigitalMicrograph 3 file (made by the
# tests' generator) loaded through the library's load dispatcher beside a
# plain read of the file into memory with one copy, and beside the same
# values read from an equivalent FITS file through the library's FITS
# reader.
add_executable(dm3bench ${CMAKE_CURRENT_LIST_DIR}/dm3bench.cpp)
target_link_libraries(dm3bench PRIVATE VTFILE32 CORIMG32 vtsys)
target_include_directories(dm3bench PRIVATE ${CMAKE_SOURCE_DIR}/imagefile/formats)
target_compile_definitions(dm3bench PRIVATE
  DM3BENCH_GENERATOR="${CMAKE_SOURCE_DIR}/imagefile/formats/dm3/tests/dm3gen.py")

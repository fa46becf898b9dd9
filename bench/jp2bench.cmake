# jp2bench: a 4096 x 4096 8-bit lossless JPEG 2000 file decoded through the
# library's load dispatcher beside opj_decompress decoding it to raw.
find_package(PkgConfig REQUIRED)
pkg_check_modules(JP2BENCH_OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
add_executable(jp2bench ${CMAKE_CURRENT_LIST_DIR}/jp2bench.cpp)
target_link_libraries(jp2bench PRIVATE VTFILE32 CORIMG32 VTUTIL32 vtsys vtbase PkgConfig::JP2BENCH_OPENJP2)

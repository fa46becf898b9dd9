# fitsbench: a 4096 x 4096 16-bit FITS file read through the load
# dispatcher beside a plain fits_read_img program on the same file.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(FITSBENCH_CFITSIO QUIET IMPORTED_TARGET cfitsio)
endif()
if(FITSBENCH_CFITSIO_FOUND)
  add_executable(fitsbench ${CMAKE_CURRENT_LIST_DIR}/fitsbench.cpp)
  target_link_libraries(fitsbench PRIVATE VTFILE32 CORIMG32 vtsys PkgConfig::FITSBENCH_CFITSIO)
endif()

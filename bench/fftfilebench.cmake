# fftfilebench: the FFT tool's Fourier data file of a 4096 x 4096 spectrum
# (about 64 MiB of half-plane data) saved and loaded beside plain writes and
# reads of the same bytes.
add_executable(fftfilebench ${CMAKE_CURRENT_LIST_DIR}/fftfilebench.cpp
               ${CMAKE_SOURCE_DIR}/tools/VTFFT32/src/datafile.cpp ${CMAKE_SOURCE_DIR}/tools/VTFFT32/src/tool.cpp)
target_include_directories(fftfilebench PRIVATE ${CMAKE_SOURCE_DIR}/tools/VTFFT32/src
                                                ${CMAKE_SOURCE_DIR}/macro/client/include
                                                ${CMAKE_BINARY_DIR}/macro/vocabulary/generated)
target_link_libraries(fftfilebench PRIVATE kspfx CORIMG32 OPXFFT32 VTUTIL32 VTMCALL32 vtsys vtbase)
add_dependencies(fftfilebench vt_vocabulary)

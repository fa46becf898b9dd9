# The block of distances kept with image files under the fuzzer (scripts/fuzz).
vt_add_fuzzer(vtmsur32_distances_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/distances_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/distanceblock.cpp LIBS OPXCAL32 vtsys)
target_include_directories(vtmsur32_distances_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/src/model)

# The calibration file readers (the spatial and the intensity sections)
# and the records kept inside image files (the stream "CalSpatial", tag
# 40106) under the fuzzer (scripts/fuzz).
vt_add_fuzzer(vtcal32_calfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/calfile_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/calformat.cpp LIBS OPXCAL32)
target_include_directories(vtcal32_calfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
vt_add_fuzzer(vtcal32_calspatial_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/calspatial_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/calrecord.cpp)
target_include_directories(vtcal32_calspatial_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
# Step tablet location, step detection and the known values typed.
vt_add_fuzzer(vtcal32_tablet_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tablet_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/stepdetect.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/tabletpoints.cpp
              LIBS CORIMG32)
target_include_directories(vtcal32_tablet_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
vt_add_fuzzer(vtcal32_icalfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/icalfile_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/calformat.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/icalformat.cpp LIBS OPXCAL32)
target_include_directories(vtcal32_icalfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

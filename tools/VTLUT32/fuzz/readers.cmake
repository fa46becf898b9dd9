# The LUT file reader (colour, scanner and printer maps share its format)
# under the fuzzer (scripts/fuzz).
vt_add_fuzzer(vtlut32_lutfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/lutfile_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/lutformat.cpp)
target_include_directories(vtlut32_lutfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

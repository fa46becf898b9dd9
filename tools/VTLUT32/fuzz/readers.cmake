# The LUT file reader (colour, scanner and printer maps share its format)
# under the fuzzer (scripts/fuzz).
vt_add_fuzzer(vtlut32_lutfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/lutfile_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/lutformat.cpp)
target_include_directories(vtlut32_lutfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The pseudo-colour file reader ("*.psc" and "last.psc").
vt_add_fuzzer(vtlut32_pscfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/pscfile_fuzz.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/src/pcformat.cpp LIBS CORIMG32 vt_macro_dispatch)
target_include_directories(vtlut32_pscfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The settings file reader under the fuzzer (scripts/fuzz), seeded with
# files the tool's writer made.
vt_add_fuzzer(vtclpr32_cpsfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpsfile_fuzz.cpp LIBS VTCLPR32_model)
target_include_directories(vtclpr32_cpsfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/model)

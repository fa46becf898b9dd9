# The readers of stored overlays and of the clipboard's object list under
# the fuzzer (included from the library's CMakeLists.txt, so that each
# target's inputs live in fuzz/NAME/).
vt_add_fuzzer(ksovr50_archive_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/archive_fuzz.cpp LIBS KsOvr50)
target_include_directories(ksovr50_archive_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
vt_add_fuzzer(ksovr50_clipboard_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/clipboard_fuzz.cpp LIBS KsOvr50)
target_include_directories(ksovr50_clipboard_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

orbel_bench(bench_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/import/bench_import.cpp LIBS orbel_audio)
target_include_directories(bench_import PRIVATE ${CMAKE_CURRENT_LIST_DIR})
